// The built-in list of known-good GBA dumps: for each retail release, the
// CRC-32 and size of every correct image of its ROM.
#pragma once

#include <cstddef>
#include <cstdint>

struct KnownGoodDump {
    char code[5];     // game code at header offset 0xAC, zero-terminated
    uint32_t crc32;   // of the whole image
    uint32_t romSize; // image size in bytes
    const char *title;
};

struct KnownGoodList {
    const KnownGoodDump *dumps = nullptr;
    size_t count = 0;
};

// The list compiled in from data/gba-crc32.tsv, in the file's row order.
KnownGoodList builtinKnownGoodList();

// The entry whose code, size and CRC-32 all match, or null.
const KnownGoodDump *findKnownGoodDump(const KnownGoodList &list, const char *code,
                                       uint32_t romSize, uint32_t crc32);
