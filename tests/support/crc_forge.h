// Makes an image hit a chosen CRC-32 by rewriting its last four bytes. The
// CRC register step is invertible: every entry of the reflected table has a
// distinct top byte, so stepping back from the wanted register tells which
// table entry each of the last four bytes must have selected.
#pragma once

#include <cstdint>
#include <vector>
#include <zlib.h>

namespace testcart {

inline uint32_t crcTableEntry(uint32_t index) {
    uint32_t value = index;
    for (int bit = 0; bit < 8; ++bit)
        value = (value >> 1) ^ ((value & 1) ? 0xEDB88320u : 0);
    return value;
}

// image must be at least 4 bytes long.
inline void forceCrc32(std::vector<uint8_t> &image, uint32_t wanted) {
    const size_t prefix = image.size() - 4;
    // Registers are the complements of the values zlib reports.
    const uint32_t before = ~static_cast<uint32_t>(crc32_z(0, image.data(), prefix));
    uint32_t register_ = ~wanted;
    for (int step = 0; step < 4; ++step) {
        uint32_t index = 0;
        while ((crcTableEntry(index) >> 24) != (register_ >> 24))
            ++index;
        register_ = ((register_ ^ crcTableEntry(index)) << 8) | index;
    }
    // register_ now holds the register before the four bytes, xor the bytes.
    const uint32_t bytes = register_ ^ before;
    for (int i = 0; i < 4; ++i)
        image[prefix + i] = static_cast<uint8_t>(bytes >> (8 * i));
}

} // namespace testcart
