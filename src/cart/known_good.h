// The list of known-good GB, GBC and GBA dumps: for each correct image of a
// release, its size, CRC-32 and SHA-1. Entries are sorted by size, then
// CRC-32, so a dump is found by binary search; the SHA-1 then confirms it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class KnownGoodSystem : uint8_t { Gb, Gbc, Gba };

struct KnownGoodDump {
    uint32_t romSize; // image size in bytes
    uint32_t crc32;   // of the whole image
    uint8_t sha1[20];
    KnownGoodSystem system;
    char code[5]; // GBA game code (header offset 0xAC) or empty, zero-terminated
    // Where the title starts in the list's titles. An offset, not a pointer:
    // a table of pointers is patched by the loader at every start of the
    // program, which dirties every page of the built-in table's 8,512 rows
    // (about 400 KiB of memory and a hundred page faults per process, for a
    // table most runs never read).
    uint32_t titleAt;
};

struct KnownGoodList {
    const KnownGoodDump *dumps = nullptr; // sorted by romSize, then crc32; no pair twice
    size_t count = 0;
    const char *titles = nullptr; // the titles, each zero-terminated, found by titleAt

    const char *titleOf(const KnownGoodDump &dump) const { return titles + dump.titleAt; }
};

// The list compiled in from data/known-good.tsv.
KnownGoodList builtinKnownGoodList();

struct KnownGoodMatch {
    const KnownGoodDump *dump = nullptr; // the entry of this size and CRC-32, or null
    bool sha1Matches = false;
};

// Looks an image up among the entries of its system: GBA entries for a GBA
// dump, GB and GBC entries otherwise.
KnownGoodMatch findKnownGoodDump(const KnownGoodList &list, bool gba, uint32_t romSize,
                                 uint32_t crc32, const uint8_t sha1[20]);

// A list read from a file with the columns of data/known-good.tsv, for a
// check against a list other than the built-in one.
class KnownGoodFile {
public:
    // False with a message naming the line and field on the first bad row.
    bool load(const std::string &path, std::string &error);
    KnownGoodList list() const { return {dumps_.data(), dumps_.size(), titles_.c_str()}; }

private:
    std::vector<KnownGoodDump> dumps_;
    std::string titles_; // each title followed by a zero byte
};
