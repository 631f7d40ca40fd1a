// A GBA cartridge: ROM behind the cartridge's auto-incrementing halfword
// address counter, and one of the save memories.
//
// ROM: 24 address bits select 16-bit halfwords, so the bus reaches 32 MiB
// and wraps there. Past the end of the ROM nothing drives the data lines and
// they still hold the address the cartridge latched: each halfword reads as
// the low 16 bits of its own halfword address (open bus).
//
// Saves: SRAM 32 KiB (mirrored across the 64 KiB save region), flash 64 KiB,
// flash 128 KiB (two banks), EEPROM 512 bytes (6 address bits) or 8 KiB (14
// address bits). An EEPROM only answers when addressed with its own width.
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

    std::vector<uint8_t> saveImage() const override;
    bool loadSaveImage(const std::vector<uint8_t> &image, std::string &error);
    GbaSaveType saveType() const { return saveType_; }

private:
    int eepromAddressBits() const;

    std::vector<uint8_t> rom_;
    GbaSaveType saveType_;
    std::vector<uint8_t> memory_; // SRAM or EEPROM cells
    std::unique_ptr<FlashChip> flash_;
};

} // namespace board
