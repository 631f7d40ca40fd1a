// A GBA cartridge: ROM behind the cartridge's auto-incrementing halfword
// address counter, and one of the save memories.
//
// ROM: 24 address bits select 16-bit halfwords, so the bus reaches 32 MiB
// and wraps there. Past the end of the ROM nothing drives the data lines and
// they still hold the address the cartridge latched: each halfword reads as
// the low 16 bits of its own halfword address (open bus). A mirrored
// cartridge leaves its upper address lines unconnected instead: the ROM
// repeats every power of two that holds it.
//
// Saves: SRAM 32 KiB (mirrored across the 64 KiB save region), flash 64 KiB,
// flash 128 KiB (two banks), EEPROM 512 bytes (6 address bits) or 8 KiB (14
// address bits). The flash saves answer the identification command with a
// manufacturer and device ID.
//
// EEPROMs are serial: a request is 2 command bits, the block address (MSB
// first), then for a write 64 data bits, and a stop bit; the chip counts
// bits. A 4 Kbit chip sent a 14-bit request takes the first 6 address bits
// (bits 13-8 of the block address) as its own; a read answers that block,
// a write stores there the remaining 8 address bits followed by the first
// 7 data bytes. A 64 Kbit chip sent a 6-bit request never sees it complete:
// reads give the pulled-up data line (0xFF), writes store nothing.
#pragma once

#include "cartridge.h"
#include "flash_chip.h"

#include <memory>
#include <string>

namespace board {

enum class GbaSaveType {
    None,
    Sram,
    Flash64,
    Flash128,
    Eeprom4k,
    Eeprom64k,
};

// Bytes of save memory for a type (0 for None).
uint32_t gbaSaveSize(GbaSaveType type);
// "none", "sram", "flash64", "flash128", "eeprom4k", "eeprom64k".
bool parseGbaSaveType(const std::string &text, GbaSaveType &type);

class GbaCart final : public Cartridge {
public:
    static constexpr uint32_t kBusBytes = 32u << 20;

    GbaCart(std::vector<uint8_t> rom, GbaSaveType saveType, Clock clock,
            std::chrono::milliseconds eraseTime);

    void gbaReadRom(uint32_t byteAddress, uint8_t *dst, size_t len) override;
    uint8_t gbaSaveBusRead(uint16_t address) override;
    void gbaSaveBusWrite(uint16_t address, uint8_t value) override;
    void gbaEepromRead(int addressBits, uint32_t byteAddress, uint8_t *dst, size_t len) override;
    void gbaEepromWrite(int addressBits, uint32_t byteAddress, const uint8_t *src,
                        size_t len) override;
    CellOrigin gbaRomOrigin(uint32_t byteAddress) override;
    CellOrigin gbaSaveOrigin(uint16_t address) override;
    CellOrigin gbaEepromOrigin(int addressBits, uint32_t byteAddress) override;

    // Mirror the ROM across the bus instead of serving open bus past it.
    void setMirrored(bool mirrored);
    // The flash save chip; null for other save types.
    FlashChip *flashChip() { return flash_.get(); }

    std::vector<uint8_t> saveImage() const override;
    bool loadSaveImage(const std::vector<uint8_t> &image, std::string &error);
    GbaSaveType saveType() const { return saveType_; }

private:
    int eepromAddressBits() const;
    // The ROM cell behind a bus byte address; false past the ROM (open bus).
    bool romCell(uint32_t byteAddress, uint32_t &cell) const;
    // The EEPROM cell a read of that width answers; false when the chip
    // never sees the request (no EEPROM, or a narrower request).
    bool eepromCell(int addressBits, uint32_t byteAddress, uint32_t &cell) const;

    std::vector<uint8_t> rom_;
    GbaSaveType saveType_;
    std::vector<uint8_t> memory_; // SRAM or EEPROM cells
    std::unique_ptr<FlashChip> flash_;
    uint32_t span_ = kBusBytes; // the ROM repeats every span_ bytes of the bus
};

// The identification a flash save answers unless told otherwise: a chip
// of that size as found on cartridges (64 KiB: 0xBF 0xD4, 128 KiB: 0xC2 0x09).
void defaultGbaFlashId(GbaSaveType type, uint8_t &manufacturer, uint8_t &device);

} // namespace board
