/*
 * Builds cartridge images and save data for tests from build settings and a seed, so the same
 * input gives the same bytes. The two ROM builders first fill the image with content derived from
 * each offset, then write the header over it and compute the checksums last, since those cover the
 * fields before them. The content functions can also be called alone to tell what an offset
 * outside the header holds.
 */
#include "cart_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testcart {

const std::array<uint8_t, 48> kGbLogo = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E,
};

// 156 bytes from 0x04 end at 0x9F, right before the title at 0xA0.
const std::array<uint8_t, 156> kGbaLogo = {
    0x24, 0xFF, 0xAE, 0x51, 0x69, 0x9A, 0xA2, 0x21, 0x3D, 0x84, 0x82, 0x0A, 0x84, 0xE4, 0x09, 0xAD,
    0x11, 0x24, 0x8B, 0x98, 0xC0, 0x81, 0x7F, 0x21, 0xA3, 0x52, 0xBE, 0x19, 0x93, 0x09, 0xCE, 0x20,
    0x10, 0x46, 0x4A, 0x4A, 0xF8, 0x27, 0x31, 0xEC, 0x58, 0xC7, 0xE8, 0x33, 0x82, 0xE3, 0xCE, 0xBF,
    0x85, 0xF4, 0xDF, 0x94, 0xCE, 0x4B, 0x09, 0xC1, 0x94, 0x56, 0x8A, 0xC0, 0x13, 0x72, 0xA7, 0xFC,
    0x9F, 0x84, 0x4D, 0x73, 0xA3, 0xCA, 0x9A, 0x61, 0x58, 0x97, 0xA3, 0x27, 0xFC, 0x03, 0x98, 0x76,
    0x23, 0x1D, 0xC7, 0x61, 0x03, 0x04, 0xAE, 0x56, 0xBF, 0x38, 0x84, 0x00, 0x40, 0xA7, 0x0E, 0xFD,
    0xFF, 0x52, 0xFE, 0x03, 0x6F, 0x95, 0x30, 0xF1, 0x97, 0xFB, 0xC0, 0x85, 0x60, 0xD6, 0x80, 0x25,
    0xA9, 0x63, 0xBE, 0x03, 0x01, 0x4E, 0x38, 0xE2, 0xF9, 0xA2, 0x34, 0xFF, 0xBB, 0x3E, 0x03, 0x44,
    0x78, 0x00, 0x90, 0xCB, 0x88, 0x11, 0x3A, 0x94, 0x65, 0xC0, 0x7C, 0x63, 0x87, 0xF0, 0x3C, 0xAF,
    0xD6, 0x25, 0xE4, 0x8B, 0x38, 0x0A, 0xAC, 0x72, 0x21, 0xD4, 0xF8, 0x07,
};

namespace {

constexpr uint32_t kGbBankSize = 0x4000;

// A cheap integer mix: neighbouring offsets and neighbouring seeds give
// unrelated bytes, so no two banks or regions look alike.
uint32_t mix(uint32_t x, uint32_t seed) {
    // For one seed each step can be undone (xor, multiplication by an odd number, xor with its own
    // high bits), so different offsets never share a 32-bit result. Callers keep only some of the
    // bits, and those can repeat.
    x ^= seed * 0x85EBCA77u;
    x *= 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

void putText(std::vector<uint8_t> &rom, size_t at, const std::string &text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        rom[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

} // namespace

uint32_t gbRomSizeForCode(uint8_t code) {
    // Code 0 gives 32 KB, 5 gives 1 MB and 8 gives 8 MB; a result of 0 stands for a code with no
    // size.
    return code <= 8 ? (0x8000u << code) : 0;
}

uint32_t gbRamSizeForCode(uint8_t code) {
    switch (code) {
    case 0x01:
        return 0x800;
    case 0x02:
        return 0x2000;
    case 0x03:
        return 0x8000;
    case 0x04:
        return 0x20000;
    // The sizes do not rise with the code: 0x04 is 128 KB, 0x05 only 64 KB.
    case 0x05:
        return 0x10000;
    default:
        return 0;
    }
}

uint8_t gbContentByte(uint32_t romOffset, uint32_t seed) {
    // The first two bytes of a bank hold its number, low byte first, so a wrongly switched bank
    // shows: offset 0x14000 is bank 5 and reads 05 00. The second byte matters from bank 256 on,
    // at 4 MB.
    const uint32_t bank = romOffset / kGbBankSize;
    switch (romOffset % kGbBankSize) {
    case 0:
        return static_cast<uint8_t>(bank);
    case 1:
        return static_cast<uint8_t>(bank >> 8);
    default:
        return static_cast<uint8_t>(mix(romOffset, seed) >> 8);
    }
}

uint8_t gbHeaderChecksum(const std::vector<uint8_t> &rom) {
    // The range covers 25 bytes, so an all-zero header would give -25, that is 0xE7.
    uint8_t x = 0;
    for (size_t i = 0x134; i <= 0x14C; ++i)
        x = static_cast<uint8_t>(x - rom[i] - 1);
    return x;
}

uint16_t gbGlobalChecksum(const std::vector<uint8_t> &rom) {
    uint16_t sum = 0;
    // The two bytes that store the sum are left out, so the result is the same before and after it
    // is written.
    for (size_t i = 0; i < rom.size(); ++i)
        if (i != 0x14E && i != 0x14F)
            sum = static_cast<uint16_t>(sum + rom[i]);
    return sum;
}

std::vector<uint8_t> buildGbRom(const GbCartBuild &build) {
    uint32_t size = gbRomSizeForCode(build.romSizeCode);
    // A size code without a size still gets a 32 KB image, while the header keeps the code as
    // asked.
    if (size == 0)
        size = 0x8000;
    std::vector<uint8_t> rom(size);
    for (uint32_t i = 0; i < size; ++i)
        rom[i] = gbContentByte(i, build.seed);

    // Entry point: nop; jp 0x0150.
    const uint8_t entry[4] = {0x00, 0xC3, 0x50, 0x01};
    std::copy(std::begin(entry), std::end(entry), rom.begin() + 0x100);
    std::copy(kGbLogo.begin(), kGbLogo.end(), rom.begin() + 0x104);
    // 15 characters, not 16: 0x134 + 15 is 0x143, the flag byte set next.
    putText(rom, 0x134, build.title, 15);
    rom[0x143] = build.cgbFlag;
    rom[0x144] = 0x00; // new licensee code
    rom[0x145] = 0x00;
    rom[0x146] = 0x00; // no SGB functions
    rom[0x147] = build.cartType;
    rom[0x148] = build.romSizeCode;
    rom[0x149] = build.ramSizeCode;
    rom[0x14A] = 0x01; // destination: outside Japan
    rom[0x14B] = 0x00; // old licensee code
    rom[0x14C] = build.version;
    // Must precede the global sum, which includes this byte.
    rom[0x14D] = gbHeaderChecksum(rom);
    const uint16_t global = gbGlobalChecksum(rom);
    rom[0x14E] = static_cast<uint8_t>(global >> 8);
    rom[0x14F] = static_cast<uint8_t>(global);
    return rom;
}

uint8_t gbaContentByte(uint32_t romOffset, uint32_t seed) {
    const uint32_t halfAddress = romOffset >> 1;
    // Both bytes of a halfword come from one value, low byte at the even offset, so the comparison
    // below judges the halfword as a whole.
    uint16_t value = static_cast<uint16_t>(mix(halfAddress, seed ^ 0xA5A5A5A5u) >> 8);
    // Never the open-bus value of this halfword, which is its own address.
    if (value == static_cast<uint16_t>(halfAddress))
        value ^= 0x5A5A;
    return (romOffset & 1) ? static_cast<uint8_t>(value >> 8) : static_cast<uint8_t>(value);
}

uint8_t gbaComplement(const std::vector<uint8_t> &rom) {
    uint8_t chk = 0;
    for (size_t i = 0xA0; i <= 0xBC; ++i)
        chk = static_cast<uint8_t>(chk - rom[i]);
    return static_cast<uint8_t>(chk - 0x19);
}

std::vector<uint8_t> buildGbaRom(const GbaCartBuild &build) {
    // At least the 0xC0 header bytes, rounded down to whole halfwords: 0 gives 0xC0, 0x201 gives
    // 0x200.
    const uint32_t size = std::max<uint32_t>(build.romSize, 0xC0) & ~1u;
    std::vector<uint8_t> rom(size);
    for (uint32_t i = 0; i < size; ++i)
        rom[i] = gbaContentByte(i, build.seed);

    // Clears the seeded content from the header, so fields not set below are 0 and the complement
    // does not depend on the seed.
    std::fill(rom.begin(), rom.begin() + 0xC0, 0);
    // ARM "b 0x080000C0": jump over the header.
    const uint8_t branch[4] = {0x2E, 0x00, 0x00, 0xEA};
    // The branch counts words from 8 bytes past the instruction: 0x2E * 4 + 8 = 0xC0.
    std::copy(std::begin(branch), std::end(branch), rom.begin());
    std::copy(kGbaLogo.begin(), kGbaLogo.end(), rom.begin() + 0x04);
    putText(rom, 0xA0, build.title, 12);
    putText(rom, 0xAC, build.gameCode, 4);
    putText(rom, 0xB0, build.maker, 2);
    rom[0xB2] = 0x96; // fixed value
    rom[0xBC] = build.version;
    rom[0xBD] = gbaComplement(rom);
    return rom;
}

std::vector<uint8_t> buildSaveImage(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    for (uint32_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(mix(i, seed ^ 0x5AFE5AFEu) >> 16);
    // A first byte of 0xFF becomes 0, so a non-empty image is never all 0xFF, as erased flash
    // would be.
    if (size > 0)
        data[0] = static_cast<uint8_t>(data[0] == 0xFF ? 0x00 : data[0]);
    return data;
}

bool writeFile(const std::string &path, const std::vector<uint8_t> &data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char *>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so a write that fails only then still turns the result false.
    out.close();
    return static_cast<bool>(out);
}

std::vector<uint8_t> readFile(const std::string &path) {
    // An empty result means either an empty file or one that could not be opened.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

} // namespace testcart
