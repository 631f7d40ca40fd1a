// Tiny ROMs and saves that draw or hold a known picture, built in the tests.
#pragma once

#include <cstdint>
#include <vector>

namespace testcart {

// A GB ROM (cartridge type cartType, 32 KiB << romSizeCode) whose program
// fills every tile with one 8-pixel row pattern, given as its two bit planes
// (low, high), and turns the display on: the whole screen repeats that row.
// low 0x55, high 0x33 draws colours 0,1,2,3,0,1,2,3 from the left.
std::vector<uint8_t> buildGbPictureRom(uint8_t low, uint8_t high, uint8_t cartType = 0x00,
                                       uint8_t romSizeCode = 0x00, uint8_t ramSizeCode = 0x00);

// A GBA ROM whose program turns on bitmap mode 3 and writes each pixel's
// index (y * 240 + x) times step as its 15-bit colour: step 1 draws a
// gradient, step 0 a black screen.
std::vector<uint8_t> buildGbaPictureRom(uint32_t step);

// A 128 KiB camera save: slot table (and its copy) with the "Magic" mark;
// table[slot] is the byte the camera keeps for the slot (0x00-0x1D album
// number less one, 0xFF deleted). Every slot holds the picture
// cameraSavePixel draws for it.
std::vector<uint8_t> buildCameraSave(const std::vector<uint8_t> &table);
// The colour index (0-3) buildCameraSave puts at (x, y) of slot s.
int cameraSavePixel(int slot, int x, int y);

} // namespace testcart
