// The board requests the program makes of its own, outside the mapper
// scripts: headers, the flash chips' identification, the reads that measure
// a GBA cartridge, the write key. Each sends its frames and reads its
// answer here and hands back plain bytes; what they mean, and what the user
// is told, is the caller's. Results: 1 (or a byte count) on success, 0 on
// failure.
#pragma once

#include <cstdint>

// Cartridge ROM from address 0, where both systems keep their headers,
// through the slot the last mode entry filled (gbRead for GB, gbaRomRead
// for GBA). Bytes delivered; 0 when that mode was never entered.
int readCartridgeStart(bool gba, uint8_t *dst, uint32_t len);

// One byte of the GB bus through gbRead: 1, or 0.
int readGbBusByte(uint32_t address, uint8_t &value);

// The GB flash chip's CFI answer: the query command (0x98) written at
// commandAddress (0xAA reaches a chip in 16-bit layout, 0x55 one in 8-bit),
// len bytes read from bus address 0, and the chip sent back to reading its
// array (0xF0 at 0), whether or not the read delivered. Bytes of the answer
// delivered; 0 when the query could not be sent (nothing else is then sent).
int queryGbFlashChip(uint32_t commandAddress, uint8_t *answer, uint32_t len);

// GBA ROM at an even byte address through gbaRomRead (the bus takes
// halfword addresses). Bytes delivered; 0 before GBA mode was entered.
int readGbaRomAt(uint32_t byteAddress, uint8_t *dst, uint32_t len);

// Both EEPROM read commands from address 0: narrow gets the 512 bytes of
// the 4 Kbit read, wide the 8192 of the 64 Kbit read. 1 when both
// delivered every byte.
int readGbaEepromPair(uint8_t *narrow, uint8_t *wide);

// len bytes of the save bus from address through the SRAM read: 1 when all
// were delivered.
int readGbaSaveBytes(uint32_t address, uint8_t *dst, uint32_t len);

// One byte written to the save bus as a one-byte SRAM frame: a single write
// cycle, which a flash chip ignores unless it begins a command. 1 when the
// frame was taken.
int writeGbaSaveByte(uint32_t address, uint8_t value);

// The GBA flash save chip's identification: the unlock cycles and 0x90 as
// single writes, then the two bytes at 0 (manufacturer, device) into id.
// leaveGbaFlashId sends the unlock cycles and 0xF0 and reads the two bytes
// at 0 again into array. 1 when every write and the read went through; the
// first that fails ends the sequence.
int readGbaFlashId(uint8_t id[2]);
int leaveGbaFlashId(uint8_t array[2]);

// Asks the board for its key block and keys the flash-write cipher with its
// first 8 bytes. 0 when the board did not answer (the cipher keeps its key).
int loadWriteKey();
