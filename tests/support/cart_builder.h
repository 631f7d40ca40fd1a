// Test cartridges built in memory: valid headers, and content in which every
// bank and every offset can be told apart, so a dump that read the wrong bank
// or the wrong place never compares equal by accident.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testcart {

// The boot logo bitmaps that the published header formats prescribe.
extern const std::array<uint8_t, 48> kGbLogo;
extern const std::array<uint8_t, 156> kGbaLogo;

struct GbCartBuild {
    std::string title = "KAVO TEST"; // up to 15 characters (0x134..0x142)
    uint8_t cartType = 0x00;         // 0x147
    uint8_t romSizeCode = 0x00;      // 0x148: 32 KiB << code
    uint8_t ramSizeCode = 0x00;      // 0x149
    uint8_t cgbFlag = 0x00;          // 0x143: 0x80 or 0xC0 for GBC
    uint8_t version = 0x00;          // 0x14C
    uint32_t seed = 0;               // varies the content between two carts of one shape
};

// ROM size in bytes for a size code (32 KiB << code), 0 for codes beyond 8.
uint32_t gbRomSizeForCode(uint8_t code);
// Save RAM size in bytes for a RAM size code (0 for unknown codes).
uint32_t gbRamSizeForCode(uint8_t code);

// A whole GB/GBC ROM image: header (entry, logo, fields, header checksum at
// 0x14D, global checksum at 0x14E-0x14F big-endian) and distinguishable content.
std::vector<uint8_t> buildGbRom(const GbCartBuild &build);

// The content byte the builder puts at a ROM offset outside the header area
// (0x100-0x14F). Bytes 0 and 1 of every 16 KiB bank hold the bank number,
// low byte first, so a bank can be recognised from its first two bytes.
uint8_t gbContentByte(uint32_t romOffset, uint32_t seed = 0);

struct GbaCartBuild {
    std::string title = "KAVO TEST"; // up to 12 characters (0xA0)
    std::string gameCode = "KAVE";   // 4 characters (0xAC)
    std::string maker = "01";        // 2 characters (0xB0)
    uint32_t romSize = 4u << 20;     // bytes, at least 0xC0, even
    uint8_t version = 0x00;          // 0xBC
    uint32_t seed = 0;
};

// A whole GBA ROM image: branch, logo, title, game code, maker, fixed 0x96,
// complement check at 0xBD, and distinguishable content.
std::vector<uint8_t> buildGbaRom(const GbaCartBuild &build);

// The content byte at a GBA ROM byte offset beyond the 192-byte header. Every
// halfword differs from the open-bus value of its address (the address's low
// 16 bits), so reading past a ROM's end is always told apart from content.
uint8_t gbaContentByte(uint32_t romOffset, uint32_t seed = 0);

// The header checks as the hardware computes them.
uint8_t gbHeaderChecksum(const std::vector<uint8_t> &rom);
uint16_t gbGlobalChecksum(const std::vector<uint8_t> &rom);
uint8_t gbaComplement(const std::vector<uint8_t> &rom);

// A byte pattern for save images: every offset distinguishable, never all 0xFF.
std::vector<uint8_t> buildSaveImage(uint32_t size, uint32_t seed = 0);

// Writes the bytes to path (replacing it); false when the file could not be written.
bool writeFile(const std::string &path, const std::vector<uint8_t> &data);
// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string &path);

} // namespace testcart
