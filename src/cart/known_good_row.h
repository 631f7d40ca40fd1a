// One row of the known-good list (tab-separated: system, GBA game code or
// empty, size, CRC-32, SHA-1, title), read the same way by the build-time
// generator and by kavo-cli's check of a list named on its command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char *kKnownGoodColumns = "system\tcode\tsize\tcrc32\tsha1\ttitle";
inline constexpr size_t kKnownGoodFieldCount = 6;

struct KnownGoodRow {
    std::string system; // "gb", "gbc" or "gba"
    std::string code;   // empty, or four upper-case letters or digits (GBA only)
    uint32_t size = 0;
    uint32_t crc32 = 0;
    uint8_t sha1[20] = {};
    std::string title;
};

// The messages naming each bad field (empty when the row is good); row is
// filled only when it is.
std::vector<std::string> parseKnownGoodRow(const std::vector<std::string> &fields,
                                           KnownGoodRow &row);
