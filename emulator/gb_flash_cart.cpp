#include "gb_flash_cart.h"

namespace board {

GbFlashCart::GbFlashCart(uint32_t size, int width, Clock clock, std::chrono::milliseconds eraseTime)
    : chip_(FlashChip::gbCartridgeChip(size, width, std::move(clock), eraseTime)) {}

uint32_t GbFlashCart::chipAddress(uint16_t address) const {
    if (address < 0x4000)
        return address;
    return (static_cast<uint32_t>(bank_) * 0x4000 + (address - 0x4000)) % chip_.size();
}

uint8_t GbFlashCart::gbRead(uint16_t address) {
    if (address >= 0x8000)
        return 0xFF; // no RAM on this cartridge
    return chip_.read(chipAddress(address));
}

CellOrigin GbFlashCart::gbOrigin(uint16_t address) {
    uint32_t cell = 0;
    if (address >= 0x8000 || !chip_.arrayCell(chipAddress(address), cell))
        return {};
    return {CellOrigin::Memory::Rom, cell};
}

void GbFlashCart::gbWrite(uint16_t address, uint8_t value) {
    if (address >= 0x8000)
        return;
    // The chip latches the address the bank register drives during this
    // cycle; the register itself takes the new value at the end of it.
    chip_.write(chipAddress(address), value);
    if (address >= 0x2000 && address < 0x3000)
        bank_ = static_cast<uint16_t>((bank_ & 0x100) | value);
    else if (address >= 0x3000 && address < 0x4000)
        bank_ = static_cast<uint16_t>((bank_ & 0xFF) | ((value & 1) << 8));
}

} // namespace board
