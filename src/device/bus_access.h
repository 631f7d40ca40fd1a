// Bus modes and the table of routines through which all cartridge data moves.
#pragma once

#include <cstdint>

using BusTransfer = int (*)(uint32_t address, uint8_t *buffer, uint32_t len);
using BusConstTransfer = int (*)(uint32_t address, const uint8_t *buffer, uint32_t len);
using BusByteWrites = int (*)(const uint32_t *addresses, const uint32_t *values, uint32_t count);

struct BusAccessTable {
    BusTransfer gbRead = nullptr;
    BusByteWrites gbWrite = nullptr;
    BusConstTransfer gbRamWrite = nullptr;
    BusConstTransfer gbFlashWrite = nullptr;
    BusTransfer gbaRomRead = nullptr;
    // Reads on in the window the last gbaRomRead addressed, from the byte
    // offset `address` of it: a window read in pieces costs one address
    // command, not one per piece.
    BusTransfer gbaRomReadOn = nullptr;
    BusTransfer gbaSaveRead = nullptr;
    BusConstTransfer gbaSaveWrite = nullptr;
};
BusAccessTable &busAccess(); // process-wide

enum SaveMode : int {
    SaveSram = 0,
    SaveFlash64k = 1,
    SaveFlash128k = 2,
    SaveEeprom4k = 3,
    SaveEeprom64k = 4,
};

int enterGbMode();                // result of the init frame: 512, or 0
int enterGbaMode();               // likewise; installs the SRAM pair
int selectSaveMode(int mode);     // 0..4, anything else changes nothing; returns 0
int selectFlashVariant(int flag); // non-zero: writeGbFlashAlt; returns 0
