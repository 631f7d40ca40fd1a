// Test data in which every byte tells its position, so a copy from the
// wrong place, a dropped block or a swapped chunk never compares equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Neighbouring bytes differ, and so do the same offsets of neighbouring
// 256-byte pages; seed tells two patterns of one length apart.
inline Bytes pattern(size_t len, uint32_t seed = 0) {
    Bytes out(len);
    for (size_t i = 0; i < len; ++i) {
        out[i] = static_cast<uint8_t>((i * 7 + (i >> 8) * 13 + seed) & 0xFF);
    }
    return out;
}

} // namespace testsupport
