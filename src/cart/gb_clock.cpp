/*
 * Turns clock registers into the bytes of a save trailer and back, moves them forward by a span of
 * seconds, and prints them. Each function works on its arguments alone and keeps no state. The
 * trailer is built and read byte by byte, so its layout does not depend on the host's byte order.
 */
#include "cart/gb_clock.h"

#include <QCoreApplication>

namespace {

// The bits each register keeps, seconds to day-high.
constexpr std::array<uint32_t, kGbClockRegisterCount> kRegisterBits = {0x3F, 0x3F, 0x1F, 0xFF,
                                                                       0xC1};
constexpr int64_t kSecondsPerDay = 86400;
constexpr int kDayCounterSpan = 512;

void putLe(std::vector<uint8_t> &out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t getLe(const uint8_t *p, int bytes) {
    uint64_t value = 0;
    // Widened before the shift: an 8-byte value shifts by up to 56, past what an int can hold.
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return value;
}

} // namespace

std::vector<uint8_t> encodeGbClockTrailer(const GbClock &clock, int64_t unixTime) {
    std::vector<uint8_t> trailer;
    trailer.reserve(kGbClockTrailerSize);
    for (int copy = 0; copy < 2; ++copy) {
        for (uint8_t value : clock.registers)
            putLe(trailer, value, 4);
    }
    putLe(trailer, static_cast<uint64_t>(unixTime), 8);
    return trailer;
}

std::optional<GbClockTrailer> decodeGbClockTrailer(const uint8_t *data, size_t size) {
    // The two accepted sizes also bound the reads below: 40 bytes of registers, then 8 or 4 of
    // time.
    if (size != kGbClockTrailerSize && size != kGbClockShortTrailerSize)
        return std::nullopt;
    GbClockTrailer decoded;
    for (size_t i = 0; i < kGbClockRegisterCount; ++i) {
        const uint64_t word = getLe(data + 4 * i, 4);
        // Only stray bits are refused, not ranges: a seconds word of 0x40 fails, while 63 passes.
        if ((word & ~static_cast<uint64_t>(kRegisterBits[i])) != 0)
            return std::nullopt;
        decoded.clock.registers[i] = static_cast<uint8_t>(word);
    }
    // The short layout's 32 bits count unsigned, as far as 2106.
    decoded.unixTime = static_cast<int64_t>(getLe(data + 40, size == kGbClockTrailerSize ? 8 : 4));
    return decoded;
}

GbClock advanceGbClock(const GbClock &clock, int64_t seconds) {
    if (clock.halted() || seconds <= 0)
        return clock;
    const auto &r = clock.registers;
    // Out-of-range registers carry upwards here: 63 seconds count as 1 minute 3.
    const int64_t now = ((int64_t{clock.day()} * 24 + r[2]) * 60 + r[1]) * 60 + r[0] + seconds;
    int64_t days = now / kSecondsPerDay;
    const int64_t inDay = now % kSecondsPerDay;
    GbClock advanced = clock;
    // Keeps a carry that is already set; day bit 8 is dropped and comes back from days below. Day
    // 511, 23:59:59 plus 1 second gives days = 512, so day 0 with carry.
    uint8_t dayHigh = r[4] & 0xC0;
    if (days >= kDayCounterSpan) {
        dayHigh |= 0x80;
        days %= kDayCounterSpan;
    }
    // Day 300 (0x12C) splits into 0x2C and day bit 8.
    advanced.registers = {static_cast<uint8_t>(inDay % 60), static_cast<uint8_t>(inDay / 60 % 60),
                          static_cast<uint8_t>(inDay / 3600), static_cast<uint8_t>(days & 0xFF),
                          static_cast<uint8_t>(dayHigh | (days >> 8))};
    return advanced;
}

QString gbClockText(const GbClock &clock) {
    const auto &r = clock.registers;
    QString text = QCoreApplication::translate("GbClock", "day %1, %2:%3:%4")
                       .arg(clock.day())
                       .arg(r[2], 2, 10, QChar('0'))
                       .arg(r[1], 2, 10, QChar('0'))
                       .arg(r[0], 2, 10, QChar('0'));
    if (clock.halted())
        text += QCoreApplication::translate("GbClock", " (halted)");
    return text;
}
