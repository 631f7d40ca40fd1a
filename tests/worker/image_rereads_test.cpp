// Later reads of an image are compared with the first as they arrive: what
// differs, where, and (settling) which value two reads agreed on.
#include "worker/image_rereads.h"

#include "byte_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using testsupport::Bytes;

constexpr size_t kBank = 0x4000;

// A change to one read: byte `at` reads with the bits of `mask` flipped.
struct Flip {
    size_t at;
    uint8_t mask;
};

// Reads the image again as a run does: each later read is the true image
// with its flips, handed over in blocks of `block`, until the rereads want
// no more (or, confirming, after the second).
void readAgain(ImageRereads &rereads, const Bytes &truth,
               const std::vector<std::vector<Flip>> &laterReads, size_t block) {
    for (const std::vector<Flip> &flips : laterReads) {
        Bytes read = truth;
        for (const Flip &flip : flips)
            read[flip.at] ^= flip.mask;
        rereads.startRead();
        for (size_t at = 0; at < read.size(); at += block)
            rereads.compare(at, read.data() + at, std::min(block, read.size() - at));
        rereads.endRead();
        if (!rereads.wantsAnother())
            return;
    }
}

TEST(ImageRereads, WhatTheReadsFoundAndTheImageKept) {
    const Bytes truth = testsupport::pattern(0x80000, 3);
    struct Case {
        const char *name;
        bool settle;
        std::vector<Flip> firstRead; // the first read's own flips
        std::vector<std::vector<Flip>> laterReads;
        size_t block;
        bool stable;
        int reads;
        size_t differing;
        size_t first;
        std::vector<size_t> differingBanks;
        std::vector<size_t> unsettledBanks;
        std::vector<std::pair<size_t, int>> settledBanks;
        QString line; // romRereadLine
    };
    const Case cases[] = {
        {"confirming, the same",
         false,
         {},
         {{}},
         0x4000,
         true,
         2,
         0,
         0,
         {},
         {},
         {},
         "Second read matches: the dump is stable."},
        {"confirming, two banks differ",
         false,
         {},
         {{{0x68123, 0x80}, {0x14000, 0x01}, {0x14001, 0x20}}},
         0x1000,
         false,
         2,
         3,
         0x14000,
         {0x05, 0x1A},
         {0x05, 0x1A},
         {},
         "The second read differs in 3 bytes, in banks 05, 1A (first at 0x14000): the contacts "
         "may be dirty. Nothing was written; clean the contacts and dump again."},
        {"settling, the same after two",
         true,
         {},
         {{}, {}},
         0x4000,
         true,
         2,
         0,
         0,
         {},
         {},
         {},
         "Second read matches: the dump is stable."},
        // A flip in the second read: the third agrees with the first.
        {"settling, the second read was wrong",
         true,
         {},
         {{{0x4010, 0x10}}, {}},
         0x4000,
         true,
         3,
         1,
         0x4010,
         {0x01},
         {},
         {{0x01, 3}},
         "Every byte was read the same twice after 3 reads; banks settled: 01 (3 reads)."},
        // The first read was wrong: the second and fourth agree, the third
        // is another value again; the image takes what two reads agreed on.
        {"settling, the first read was wrong",
         true,
         {{0x1C005, 0x01}},
         {{}, {{0x1C005, 0x77}}, {}},
         0x800,
         true,
         4,
         1,
         0x1C005,
         {0x07},
         {},
         {{0x07, 4}},
         "Every byte was read the same twice after 4 reads; banks settled: 07 (4 reads)."},
        {"settling, one byte never the same",
         true,
         {},
         // A sixth read would agree with the first: there is none.
         {{{0x2C000, 1}}, {{0x2C000, 2}}, {{0x2C000, 3}}, {{0x2C000, 4}}, {}},
         0x4000,
         false,
         5,
         1,
         0x2C000,
         {0x0B},
         {0x0B},
         {},
         "Some bytes were never read the same twice in 5 reads, in banks 0B: the contacts may be "
         "dirty. Nothing was written; clean the contacts and dump again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = truth;
        for (const Flip &flip : c.firstRead)
            image[flip.at] ^= flip.mask;
        ImageRereads rereads(image.data(), image.size(), kBank, c.settle);
        readAgain(rereads, truth, c.laterReads, c.block);
        EXPECT_EQ(rereads.stable(), c.stable);
        EXPECT_EQ(rereads.reads(), c.reads);
        EXPECT_EQ(rereads.differing(), c.differing);
        if (c.differing > 0) {
            EXPECT_EQ(rereads.firstDifference(), c.first);
        }
        EXPECT_EQ(rereads.differingBanks(), c.differingBanks);
        EXPECT_EQ(rereads.unsettledBanks(), c.unsettledBanks);
        std::vector<std::pair<size_t, int>> settled;
        for (const ImageRereads::SettledBank &bank : rereads.settledBanks())
            settled.emplace_back(bank.bank, bank.reads);
        EXPECT_EQ(settled, c.settledBanks);
        EXPECT_EQ(romRereadLine(rereads), c.line);
        if (c.stable) {
            rereads.settle();
            EXPECT_TRUE(image == truth) << "the settled image is not the cartridge's";
        }
    }
}

// A bank that reads as noise is not followed byte by byte into a second
// image's worth of memory: settling gives up and the run fails as a second
// read that differs does, naming the bank.
TEST(ImageRereads, SettlingGivesUpOnABankOfNoise) {
    const Bytes truth = testsupport::pattern(0x200000, 9);
    Bytes image = truth;
    ImageRereads rereads(image.data(), image.size(), 0x100000, true);
    Bytes noise = truth;
    for (size_t at = 0x100000; at < 0x200000; ++at)
        noise[at] = static_cast<uint8_t>(~truth[at]);
    rereads.startRead();
    rereads.compare(0, noise.data(), noise.size());
    rereads.endRead();
    EXPECT_FALSE(rereads.wantsAnother());
    EXPECT_FALSE(rereads.stable());
    EXPECT_TRUE(rereads.gaveUp());
    EXPECT_EQ(rereads.unsettledBanks(), std::vector<size_t>{1});
    EXPECT_TRUE(romRereadLine(rereads).startsWith(
        "The second read differs in 1048576 bytes, in banks 01 (first at 0x100000)"));
}

} // namespace
