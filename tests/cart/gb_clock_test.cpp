// The MBC3 clock trailer of a save file and the clock's advance over the
// time the save sat on disk.
#include "cart/gb_clock.h"

#include <gtest/gtest.h>

namespace {

// The arguments follow the register order: seconds, minutes, hours, the low eight day bits, then
// the day-high byte, where bit 0 is day bit 8, bit 6 halts the clock and bit 7 is the day carry.
GbClock clockOf(uint8_t s, uint8_t m, uint8_t h, uint8_t dl, uint8_t dh) {
    GbClock clock;
    clock.registers = {s, m, h, dl, dh};
    return clock;
}

// The wrap case starts at 00:00:30 on day 511; 86440 seconds later it is 00:01:10 on day 512,
// which nine day bits hold as 0, so only the carry 0x80 is left in the day-high byte. With no time
// elapsed even 61 seconds must come back as they are, not normalised.
TEST(GbClock, AdvancesByTheTimeElapsed) {
    const struct {
        const char *name;
        GbClock start;
        int64_t seconds;
        GbClock expected;
    } cases[] = {
        {"seconds carry into minutes and hours", clockOf(59, 59, 22, 5, 0), 3602,
         clockOf(1, 0, 0, 6, 0)},
        {"days carry into day bit 8", clockOf(0, 0, 0, 255, 0), 86400, clockOf(0, 0, 0, 0, 0x01)},
        {"past day 511 the counter wraps and sets its carry", clockOf(30, 0, 0, 0xFF, 0x01),
         86400 + 40, clockOf(10, 1, 0, 0, 0x80)},
        {"the carry stays set", clockOf(0, 0, 0, 2, 0x80), 60, clockOf(0, 1, 0, 2, 0x80)},
        {"a halted clock stands still", clockOf(5, 6, 7, 8, 0x41), 100000,
         clockOf(5, 6, 7, 8, 0x41)},
        {"no time passed", clockOf(61, 1, 2, 3, 0), 0, clockOf(61, 1, 2, 3, 0)},
        {"a file from the future does not turn it back", clockOf(5, 6, 7, 8, 0), -3600,
         clockOf(5, 6, 7, 8, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(advanceGbClock(c.start, c.seconds).registers, c.expected.registers);
    }
}

TEST(GbClock, TrailerRoundTripsInBothLayouts) {
    const GbClock clock = clockOf(7, 42, 10, 123, 0x40);
    // The time needs more than 32 bits, so an encoder or decoder that cut it short would fail
    // here.
    const std::vector<uint8_t> trailer = encodeGbClockTrailer(clock, 0x1'2345'6789);
    ASSERT_EQ(trailer.size(), kGbClockTrailerSize);
    // Registers, the latched copy, then the time: each little-endian.
    const std::vector<uint8_t> expectedStart = {7,   0, 0, 0, 42,   0, 0, 0, 10, 0, 0, 0,
                                                123, 0, 0, 0, 0x40, 0, 0, 0, 7,  0, 0, 0};
    // Each register fills a four-byte word: the running five take bytes 0-19 and the latched copy
    // starts at 20, so these 24 bytes reach its seconds.
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), trailer.begin()));
    EXPECT_EQ(std::vector<uint8_t>(trailer.begin() + 40, trailer.end()),
              (std::vector<uint8_t>{0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0}));

    const auto full = decodeGbClockTrailer(trailer.data(), trailer.size());
    ASSERT_TRUE(full);
    EXPECT_EQ(full->clock.registers, clock.registers);
    EXPECT_EQ(full->unixTime, 0x1'2345'6789);

    // The 44-byte layout: a 32-bit time, read unsigned.
    std::vector<uint8_t> shortTrailer(trailer.begin(), trailer.begin() + 40);
    // These bytes are 0xF0000000 with the top bit set; sign extension would turn it into a
    // negative time.
    for (uint8_t byte : {0x00, 0x00, 0x00, 0xF0})
        shortTrailer.push_back(byte);
    const auto older = decodeGbClockTrailer(shortTrailer.data(), shortTrailer.size());
    ASSERT_TRUE(older);
    EXPECT_EQ(older->clock.registers, clock.registers);
    EXPECT_EQ(older->unixTime, int64_t{0xF0000000});
}

TEST(GbClock, DecodeTakesTheRunningRegistersAndRefusesWhatNoClockHolds) {
    std::vector<uint8_t> trailer = encodeGbClockTrailer(clockOf(1, 2, 3, 4, 0), 1000);
    trailer[20] = 9; // the latched seconds differ: the running ones count
    const auto decoded = decodeGbClockTrailer(trailer.data(), trailer.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->clock.registers, clockOf(1, 2, 3, 4, 0).registers);

    const struct {
        const char *name;
        size_t offset;
        uint8_t value;
    } damaged[] = {
        {"seconds beyond 6 bits", 0, 0x40},
        {"hours beyond 5 bits", 8, 0x20},
        {"day-high bits no clock has", 16, 0x02},
        {"a register word above its low byte", 13, 0x01},
    };
    // Each case damages one byte of a fresh trailer, so nothing else can cause the refusal. Six
    // bits end at 0x3F, which makes 0x40 the first bad seconds value.
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bad = encodeGbClockTrailer(clockOf(1, 2, 3, 4, 0), 1000);
        bad[d.offset] = d.value;
        EXPECT_FALSE(decodeGbClockTrailer(bad.data(), bad.size()));
    }
    // 40 bytes hold the registers but no time, and 47 is one short of the full layout.
    for (size_t size : {size_t{0}, size_t{40}, size_t{47}}) {
        EXPECT_FALSE(decodeGbClockTrailer(trailer.data(), size)) << size;
    }
}

TEST(GbClock, Text) {
    EXPECT_EQ(gbClockText(clockOf(7, 42, 10, 123, 0)), "day 123, 10:42:07");
    // 0x41 is the halt bit plus day bit 8, so the day is 256 + 0x2C = 300.
    EXPECT_EQ(gbClockText(clockOf(0, 5, 0, 0x2C, 0x41)), "day 300, 00:05:00 (halted)");
}

} // namespace
