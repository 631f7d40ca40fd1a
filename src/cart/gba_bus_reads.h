// What a GBA cartridge the game list does not know shows on its buses, read
// back into a ROM size and a save type. Only the decisions live here; the
// bytes come from whoever drives the board.
#pragma once

#include <cstddef>
#include <cstdint>

// How much is read at each boundary; the block at 0 holds the header, so a
// mirror of it is unmistakable.
inline constexpr uint32_t kGbaRomProbeSize = 512;
// The smallest cartridge ROM the probe tells apart, and the most the 24
// halfword address lines reach (the bus wraps to 0 there).
inline constexpr uint32_t kGbaRomFirstBoundary = 1u << 20;
inline constexpr uint32_t kGbaRomBusSize = 32u << 20;

// Nothing drives the data lines past the end of a ROM, so each halfword
// reads back the low 16 bits of its own halfword address. block: len bytes
// read from the ROM byte address byteAddress (even).
bool isGbaOpenBus(const uint8_t *block, uint32_t byteAddress, size_t len);

// True when the block read at byteAddress lies past the ROM: open bus, or the
// ROM from offset 0 again because its upper address lines are unconnected.
// origin: the same number of bytes read at 0.
bool gbaRomEndsAt(const uint8_t *block, const uint8_t *origin, uint32_t byteAddress, size_t len);

// What the board's two EEPROM reads say. The 4 Kbit chip takes a 6-bit block
// address; sent the 64 Kbit chip's 14-bit request it keeps the first six
// bits, so block b of the wide read shows its block b >> 8. The 64 Kbit chip
// never sees a 6-bit request end and leaves the line high (0xFF).
enum class GbaEepromAnswer {
    Empty,        // both reads 0xFF: an erased EEPROM, or none at all
    Eeprom4k,     // the narrow read holds data and the wide read echoes it
    Eeprom64k,    // only the wide read holds data
    Inconsistent, // data that fits neither chip
};
inline constexpr uint32_t kGbaEeprom4kBytes = 512;
inline constexpr uint32_t kGbaEeprom64kBytes = 8192;
// narrow: kGbaEeprom4kBytes from the 4 Kbit read at 0; wide:
// kGbaEeprom64kBytes from the 64 Kbit read at 0.
GbaEepromAnswer decodeGbaEepromReads(const uint8_t *narrow, const uint8_t *wide);

// Save bytes of the flash chip that answers identification with this
// manufacturer and device ID; 0 for a chip the table does not know.
uint32_t gbaFlashSizeForId(uint8_t manufacturer, uint8_t device);
