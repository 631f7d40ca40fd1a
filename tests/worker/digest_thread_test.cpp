// The digests a ROM dump reports are taken while its reads arrive; they must
// be the digests of the image as it ends up in the file, or be missing.
#include "worker/digest_thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> image(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 0x12345678;
    for (uint8_t &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

bool sameDigests(const ImageDigests &a, const ImageDigests &b) {
    return a.crc32 == b.crc32 && std::memcmp(a.sha1, b.sha1, sizeof a.sha1) == 0;
}

// Reads in order, in blocks of a GB bank and of a GBA transfer, cover the
// image; the digests are the whole image's.
TEST(DigestThread, ReadsInOrderGiveTheImagesDigests) {
    const std::vector<uint8_t> rom = image(3 << 20);
    for (size_t block : {size_t{0x4000}, size_t{0x10000}, size_t{0x2C000}}) {
        SCOPED_TRACE(block);
        DigestThread digests(rom.data());
        for (size_t at = 0; at < rom.size(); at += block)
            digests.add(at, std::min(block, rom.size() - at));
        const ImageDigester &done = digests.finish();
        EXPECT_EQ(done.bytesAdded(), rom.size());
        EXPECT_TRUE(sameDigests(done.digests(), imageDigests(rom.data(), rom.size())));
    }
}

// A read that does not follow the one before (a bank read twice, one
// skipped, the second half before the first) stops the digests at the
// last range that did: they then cover less than the image, and the dump's
// checks go over the finished image instead. Digests taken over the ranges
// in arrival order would describe an image that is not the file.
TEST(DigestThread, AReadOutOfOrderStopsTheDigestsWhereTheOrderBroke) {
    const std::vector<uint8_t> rom = image(0x20000);
    const std::vector<std::vector<std::pair<size_t, size_t>>> orders = {
        {{0, 0x4000}, {0x4000, 0x4000}, {0x4000, 0x4000}, {0x8000, 0x18000}},
        {{0, 0x4000}, {0x8000, 0x4000}, {0x4000, 0x4000}, {0xC000, 0x14000}},
        {{0x10000, 0x10000}, {0, 0x10000}},
    };
    const size_t inOrder[] = {0x8000, 0x4000, 0};
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        DigestThread digests(rom.data());
        for (const auto &range : orders[i])
            digests.add(range.first, range.second);
        const ImageDigester &done = digests.finish();
        EXPECT_EQ(done.bytesAdded(), inOrder[i]);
        EXPECT_TRUE(sameDigests(done.digests(), imageDigests(rom.data(), inOrder[i])));
    }
}

} // namespace
