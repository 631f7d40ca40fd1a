// The real-time clock of an MBC3 + timer cartridge (types 0Fh and 10h) as
// save files carry it: a trailer after the RAM image with the five clock
// registers as 32-bit little-endian words, the same five latched, and the
// UNIX time the registers were taken at (64-bit; an older 44-byte layout
// keeps it in 32 bits).
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Seconds, minutes, hours, day bits 0-7, and the day-high register: bit 0
// day bit 8, bit 6 halt, bit 7 day-counter carry.
struct GbClock {
    std::array<uint8_t, 5> registers{};

    int day() const { return registers[3] | ((registers[4] & 0x01) << 8); }
    bool halted() const { return (registers[4] & 0x40) != 0; }
    bool carry() const { return (registers[4] & 0x80) != 0; }
};

inline constexpr size_t kGbClockRegisterCount = 5;
inline constexpr size_t kGbClockTrailerSize = 48;
inline constexpr size_t kGbClockShortTrailerSize = 44;

// The 48-byte trailer of clock, read at unixTime (both copies the same: a
// read sees the registers only through a latch).
std::vector<uint8_t> encodeGbClockTrailer(const GbClock &clock, int64_t unixTime);

struct GbClockTrailer {
    GbClock clock;
    int64_t unixTime = 0;
};

// The registers (not the latched copy) and time of a 44- or 48-byte
// trailer; nothing when size is neither or a register word holds more bits
// than its register has, which no clock writes.
std::optional<GbClockTrailer> decodeGbClockTrailer(const uint8_t *data, size_t size);

// clock after it ran for seconds: unchanged when halted or when no time
// passed (or a negative span, a file from the future); past day 511 the
// day counter wraps and sets its carry bit, as the chip does.
GbClock advanceGbClock(const GbClock &clock, int64_t seconds);

// "day 123, 10:42:07", with " (halted)" for a stopped clock.
QString gbClockText(const GbClock &clock);
