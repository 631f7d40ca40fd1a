// A rewritable GB flash cartridge: an MBC5-style bank register in front of a
// JEDEC flash chip, no save RAM. Every write to 0x0000-0x7FFF reaches both
// the bank logic and the chip, as on the cartridge's shared write strobe:
// 0x2000-0x2FFF latches bank bits 0-7, 0x3000-0x3FFF bit 8. The chip sees
// 0x0000-0x3FFF as its first 16 KiB and 0x4000-0x7FFF as 16 KiB of the
// selected bank (wrapping at the chip's size).
#pragma once

#include "cartridge.h"
#include "flash_chip.h"

namespace board {

class GbFlashCart final : public Cartridge {
public:
    GbFlashCart(uint32_t size, int width, Clock clock, std::chrono::milliseconds eraseTime);

    uint8_t gbRead(uint16_t address) override;
    void gbWrite(uint16_t address, uint8_t value) override;
    CellOrigin gbOrigin(uint16_t address) override;

    FlashChip &chip() { return chip_; }
    uint16_t bank() const { return bank_; }

private:
    uint32_t chipAddress(uint16_t address) const;

    FlashChip chip_;
    uint16_t bank_ = 1; // MBC5 powers up with bank 1 at 0x4000
};

} // namespace board
