// Multi-byte fields lowest byte first: the order of every number in a frame,
// and of the clock trailer behind a GB save.
#pragma once

#include <cstdint>
#include <vector>

inline uint64_t getLe(const uint8_t *at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    return value;
}

inline uint32_t le16(const uint8_t *at) {
    return static_cast<uint32_t>(getLe(at, 2));
}

inline uint32_t le24(const uint8_t *at) {
    return static_cast<uint32_t>(getLe(at, 3));
}

inline uint32_t le32(const uint8_t *at) {
    return static_cast<uint32_t>(getLe(at, 4));
}

inline void putLe(uint8_t *at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void putLe16(uint8_t *at, uint32_t value) {
    putLe(at, value, 2);
}

inline void putLe24(uint8_t *at, uint32_t value) {
    putLe(at, value, 3);
}

// Appends the value's low `bytes` bytes to out.
inline void putLe(std::vector<uint8_t> &out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
