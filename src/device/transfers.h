// Routines that move bytes between a caller's buffer and the cartridge.
// Results: byte counts, or 0 on failure. They never log.
#pragma once

#include <cstdint>

int readGbBus(uint32_t offset, uint8_t *dst, uint32_t len);
int writeGbBytes(const uint32_t *addresses, const uint32_t *values, uint32_t count);
int writeGbRam(uint32_t address, const uint8_t *src, uint32_t len);
int writeGbFlash(uint32_t address, const uint8_t *src, uint32_t len);
int writeGbFlashAlt(uint32_t address, const uint8_t *src, uint32_t len);

int readGbaRom(uint32_t address, uint8_t *dst, uint32_t len);
// The window readGbaRom (or setGbaRomAddress) last addressed, from its byte
// offset on.
int readGbaRomOn(uint32_t offset, uint8_t *dst, uint32_t len);
int setGbaRomAddress(uint32_t address);

int readGbaSram(uint32_t address, uint8_t *dst, uint32_t len);
int readGbaFlash64k(uint32_t address, uint8_t *dst, uint32_t len);
int readGbaFlash128k(uint32_t address, uint8_t *dst, uint32_t len);
int readGbaEeprom4k(uint32_t address, uint8_t *dst, uint32_t len);
int readGbaEeprom64k(uint32_t address, uint8_t *dst, uint32_t len);

int writeGbaSram(uint32_t address, const uint8_t *src, uint32_t len);
int writeGbaFlash64k(uint32_t address, const uint8_t *src, uint32_t len);
int writeGbaFlash128k(uint32_t address, const uint8_t *src, uint32_t len);
int writeGbaEeprom4k(uint32_t address, const uint8_t *src, uint32_t len);
int writeGbaEeprom64k(uint32_t address, const uint8_t *src, uint32_t len);

int eraseGbaSave();
