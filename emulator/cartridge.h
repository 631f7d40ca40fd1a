// What sits in the board's slot. The board drives either the GB/GBC edge
// (8-bit data, 16-bit address) or the GBA edge; a cartridge answers on the
// edge it has and leaves the other one floating (reads 0xFF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace board {

// Where a byte the board reads comes from: a cell of the ROM or of the save
// memory (its offset in the ROM image or the save file), or neither
// (controller registers, a clock, an identification or status byte, open
// bus). Faults that strike the cartridge's memories (flaky contacts) only
// touch the first two.
struct CellOrigin {
    enum class Memory { None, Rom, Save };
    Memory memory = Memory::None;
    uint32_t offset = 0;
};

class Cartridge {
public:
    virtual ~Cartridge() = default;

    // GB/GBC edge: one bus cycle each.
    virtual uint8_t gbRead(uint16_t address) {
        (void)address;
        return 0xFF;
    }
    virtual void gbWrite(uint16_t address, uint8_t value) {
        (void)address;
        (void)value;
    }

    // GBA edge, ROM: bytes from a byte address (twice the halfword address
    // that the cartridge's address counter holds).
    virtual void gbaReadRom(uint32_t byteAddress, uint8_t *dst, size_t len) {
        (void)byteAddress;
        std::memset(dst, 0xFF, len);
    }
    // GBA edge, save region (the 64 KiB behind /CS2, where SRAM and flash
    // saves answer): one byte cycle each.
    virtual uint8_t gbaSaveBusRead(uint16_t address) {
        (void)address;
        return 0xFF;
    }
    virtual void gbaSaveBusWrite(uint16_t address, uint8_t value) {
        (void)address;
        (void)value;
    }
    // GBA serial EEPROM, addressed with 6 (4 Kbit) or 14 (64 Kbit) address
    // bits; the board moves whole 8-byte blocks and hands over bytes.
    virtual void gbaEepromRead(int addressBits, uint32_t byteAddress, uint8_t *dst, size_t len) {
        (void)addressBits;
        (void)byteAddress;
        std::memset(dst, 0xFF, len);
    }
    virtual void gbaEepromWrite(int addressBits, uint32_t byteAddress, const uint8_t *src,
                                size_t len) {
        (void)addressBits;
        (void)byteAddress;
        (void)src;
        (void)len;
    }

    // What the read functions above would return a byte of, as the
    // cartridge is switched now.
    virtual CellOrigin gbOrigin(uint16_t address) {
        (void)address;
        return {};
    }
    virtual CellOrigin gbaRomOrigin(uint32_t byteAddress) {
        (void)byteAddress;
        return {};
    }
    virtual CellOrigin gbaSaveOrigin(uint16_t address) {
        (void)address;
        return {};
    }
    virtual CellOrigin gbaEepromOrigin(int addressBits, uint32_t byteAddress) {
        (void)addressBits;
        (void)byteAddress;
        return {};
    }

    // The battery-backed memory as it would be stored in a save file; empty
    // when the cartridge keeps nothing worth saving.
    virtual std::vector<uint8_t> saveImage() const { return {}; }
};

// No cartridge: both edges float high.
class EmptySlot final : public Cartridge {};

} // namespace board
