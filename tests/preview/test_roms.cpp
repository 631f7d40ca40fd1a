#include "test_roms.h"

#include "cart_builder.h"

#include <algorithm>
#include <cstring>

namespace testcart {

namespace {

void put(std::vector<uint8_t> &rom, std::size_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), rom.begin() + static_cast<std::ptrdiff_t>(at));
}

void putWord(std::vector<uint8_t> &rom, std::size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        rom[at + i] = static_cast<uint8_t>(word >> (8 * i));
}

} // namespace

std::vector<uint8_t> buildGbPictureRom(uint8_t low, uint8_t high, uint8_t cartType,
                                       uint8_t romSizeCode, uint8_t ramSizeCode) {
    GbCartBuild build;
    build.title = "KAVO PICTURE";
    build.cartType = cartType;
    build.romSizeCode = romSizeCode;
    build.ramSizeCode = ramSizeCode;
    std::vector<uint8_t> rom = buildGbRom(build);
    // SM83 code; the header checks do not cover 0x100-0x103 or 0x150 on.
    // VRAM is only free with the display off, and the display may only be
    // turned off in vertical blank. Every tile of 0x8000-0x97FF then gets the
    // pattern, so whatever the tile map holds shows it.
    put(rom, 0x100, {0x00, 0xC3, 0x50, 0x01}); // nop; jp 0x0150
    put(rom, 0x150,
        {
            0xF0, 0x44,       // 0150 ldh a,(LY)
            0xFE, 0x90,       // 0152 cp 144
            0x38, 0xFA,       // 0154 jr c,0150     until line 144
            0xAF,             // 0156 xor a
            0xE0, 0x40,       // 0157 ldh (LCDC),a  display off
            0x21, 0x00, 0x80, // 0159 ld hl,0x8000
            0x3E, low,        // 015C ld a,low
            0x22,             // 015E ld (hl+),a
            0x3E, high,       // 015F ld a,high
            0x22,             // 0161 ld (hl+),a
            0x7C,             // 0162 ld a,h
            0xFE, 0x98,       // 0163 cp 0x98
            0x20, 0xF5,       // 0165 jr nz,015C
            0x3E, 0xE4,       // 0167 ld a,0xE4
            0xE0, 0x47,       // 0169 ldh (BGP),a  colour n shows shade n
            0xAF,             // 016B xor a
            0xE0, 0x42,       // 016C ldh (SCY),a
            0xE0, 0x43,       // 016E ldh (SCX),a
            0x3E, 0x91,       // 0170 ld a,0x91
            0xE0, 0x40,       // 0172 ldh (LCDC),a  display, background, tiles at 0x8000
            0x18, 0xFE,       // 0174 jr 0174
        });
    // The global checksum covers the code too; a dump's report checks it.
    const uint16_t global = gbGlobalChecksum(rom);
    rom[0x14E] = static_cast<uint8_t>(global >> 8);
    rom[0x14F] = static_cast<uint8_t>(global & 0xFF);
    return rom;
}

std::vector<uint8_t> buildGbaPictureRom(uint32_t step) {
    GbaCartBuild build;
    build.title = "KAVO PICTURE";
    build.romSize = 0x10000;
    std::vector<uint8_t> rom = buildGbaRom(build);
    // ARM code at 0xC0, where the header's branch at 0 leads.
    const uint32_t code[] = {
        0xE3A00301,                 // mov r0,#0x04000000   I/O registers
        0xE3A01B01,                 // mov r1,#0x400        DISPCNT: BG2 on
        0xE3811003,                 // orr r1,r1,#3         mode 3 (240x160, 15-bit colour)
        0xE1C010B0,                 // strh r1,[r0]
        0xE3A02406,                 // mov r2,#0x06000000   VRAM: the bitmap
        0xE3A03000,                 // mov r3,#0            pixel index
        0xE3A04C96,                 // mov r4,#0x9600       240*160 pixels
        0xE3A05000 | (step & 0xFF), // mov r5,#step
        0xE0060395,                 // loop: mul r6,r5,r3
        0xE0C260B2,                 // strh r6,[r2],#2
        0xE2833001,                 // add r3,r3,#1
        0xE1530004,                 // cmp r3,r4
        0x1AFFFFFA,                 // bne loop
        0xEAFFFFFE,                 // b .                  keep the picture
    };
    for (std::size_t i = 0; i < std::size(code); ++i)
        putWord(rom, 0xC0 + 4 * i, code[i]);
    return rom;
}

namespace {

constexpr std::size_t kSaveSize = 0x20000;
constexpr std::size_t kTables[] = {0x11B2, 0x11D7};

} // namespace

// The picture is placed as the camera stores it: 16 x 14 tiles row by row,
// each tile 8 rows of two bytes (low bits, then high bits; leftmost pixel in
// bit 7).
std::vector<uint8_t> buildCameraSave(const std::vector<uint8_t> &table) {
    std::vector<uint8_t> save(kSaveSize, 0xAA);
    for (std::size_t at : kTables) {
        std::fill(save.begin() + static_cast<std::ptrdiff_t>(at),
                  save.begin() + static_cast<std::ptrdiff_t>(at + 30), 0xFF);
        std::copy(table.begin(), table.end(), save.begin() + static_cast<std::ptrdiff_t>(at));
        std::memcpy(&save[at + 30], "Magic", 5);
    }
    for (int slot = 0; slot < 30; ++slot) {
        const std::size_t base = 0x2000 + static_cast<std::size_t>(slot) * 0x1000;
        std::fill(save.begin() + static_cast<std::ptrdiff_t>(base),
                  save.begin() + static_cast<std::ptrdiff_t>(base + 0xE00), 0);
        for (int y = 0; y < 112; ++y) {
            for (int x = 0; x < 128; ++x) {
                const int colour = cameraSavePixel(slot, x, y);
                const std::size_t row = base + ((y / 8) * 16 + x / 8) * 16 + (y % 8) * 2;
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                if (colour & 1)
                    save[row] |= bit;
                if (colour & 2)
                    save[row + 1] |= bit;
            }
        }
    }
    return save;
}

// Differs between neighbouring pixels, rows, tiles and slots, so a photo
// decoded from the wrong place never matches.
int cameraSavePixel(int slot, int x, int y) {
    return (x + 2 * y + (x / 8) * 3 + (y / 8) + slot) % 4;
}

} // namespace testcart
