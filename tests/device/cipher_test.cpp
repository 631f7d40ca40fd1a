// Blowfish on little-endian halves, checked against the published vectors.
#include "device/write_cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using Block = std::array<uint8_t, 8>;

// The published vectors give each half big-endian; the board reads each
// half little-endian, so both halves are byte-reversed here.
Block littleEndianHalves(uint64_t bigEndian) {
    Block b{};
    const uint32_t left = static_cast<uint32_t>(bigEndian >> 32);
    const uint32_t right = static_cast<uint32_t>(bigEndian);
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<uint8_t>(left >> (8 * i));
        b[4 + i] = static_cast<uint8_t>(right >> (8 * i));
    }
    return b;
}

Block keyBytes(uint64_t key) {
    Block k{};
    for (int i = 0; i < 8; ++i) {
        k[i] = static_cast<uint8_t>(key >> (56 - 8 * i));
    }
    return k;
}

struct Vector {
    uint64_t key, plain, cipher;
};

const Vector kVectors[] = {
    {0x0000000000000000, 0x0000000000000000, 0x4EF997456198DD78},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {0x3000000000000000, 0x1000000000000001, 0x7D856F9A613063F2},
    {0x0123456789ABCDEF, 0x1111111111111111, 0x61F9C3802281B096},
    {0xFEDCBA9876543210, 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
    {0x7CA110454A1A6E57, 0x01A1D6D039776742, 0x59C68245EB05282B},
    // A key whose S-boxes come out with a repeated word; the schedule must
    // still be the published one (value from an independent implementation).
    {0xE501ED5D40019F19, 0x0123456789ABCDEF, 0x2C8966A9017FFDC1},
};

} // namespace

TEST(BlowfishLe, MatchesPublishedVectorsOnLittleEndianHalves) {
    for (const Vector &v : kVectors) {
        const Block key = keyBytes(v.key);
        BlowfishLe cipher;
        cipher.setKey(key.data(), 8);
        Block block = littleEndianHalves(v.plain);
        cipher.encipher(block.data());
        EXPECT_EQ(block, littleEndianHalves(v.cipher)) << std::hex << "key " << v.key;
        cipher.decipher(block.data());
        EXPECT_EQ(block, littleEndianHalves(v.plain)) << std::hex << "key " << v.key;

        // The process-wide cipher is the same cipher under the write key.
        setWriteKey(key.data());
        Block head = littleEndianHalves(v.plain);
        encipherBlock(head.data());
        EXPECT_EQ(head, littleEndianHalves(v.cipher)) << std::hex << "write key " << v.key;
        decipherBlock(head.data());
        EXPECT_EQ(head, littleEndianHalves(v.plain));
    }
}

TEST(BlowfishLe, AnEmptyKeyIsTheZeroKeyRatherThanACrash) {
    BlowfishLe cipher;
    cipher.setKey(nullptr, 0);
    Block block{};
    cipher.encipher(block.data());
    EXPECT_EQ(block, littleEndianHalves(0x4EF997456198DD78));
}

TEST(BlowfishLe, KeysAreIndependentPerObject) {
    const Block zero{};
    const Block ones = keyBytes(0xFFFFFFFFFFFFFFFF);
    BlowfishLe a;
    BlowfishLe b;
    a.setKey(zero.data(), 8);
    b.setKey(ones.data(), 8);
    setWriteKey(ones.data());
    Block block{};
    a.encipher(block.data());
    EXPECT_EQ(block, littleEndianHalves(0x4EF997456198DD78));
}
