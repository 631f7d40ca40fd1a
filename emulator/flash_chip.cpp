#include "flash_chip.h"

#include <algorithm>

namespace board {

namespace {

int log2Of(uint32_t value) {
    int n = 0;
    while ((1u << (n + 1)) <= value)
        ++n;
    return n;
}

} // namespace

FlashChip::FlashChip(uint32_t size, Clock clock, std::chrono::milliseconds eraseTime)
    : array_(size, 0xFF), erase_(std::move(clock), eraseTime) {}

FlashChip FlashChip::gbCartridgeChip(uint32_t size, int width, Clock clock,
                                     std::chrono::milliseconds eraseTime) {
    FlashChip chip(size, std::move(clock), eraseTime);
    chip.width_ = width;
    // The command decoder looks at A0-A10 only (A-1..A10 in byte mode), so a
    // cycle aimed at 0x555 also lands while the cartridge's upper lines
    // point into another bank.
    if (width == 16) {
        chip.unlockA_ = 0xAAA;
        chip.unlockB_ = 0x555;
        chip.commandMask_ = 0xFFF;
        chip.cfiEntry_ = 0xAA;
    } else {
        chip.unlockA_ = 0x555;
        chip.unlockB_ = 0x2AA;
        chip.commandMask_ = 0x7FF;
        chip.cfiEntry_ = 0x55;
    }
    chip.sectorSize_ = 0x10000;
    return chip;
}

FlashChip FlashChip::gbaSaveChip(uint32_t size, Clock clock, std::chrono::milliseconds eraseTime) {
    FlashChip chip(size, std::move(clock), eraseTime);
    chip.width_ = 8;
    chip.unlockA_ = 0x5555;
    chip.unlockB_ = 0x2AAA;
    chip.commandMask_ = 0xFFFF;
    chip.cfiEntry_ = 0;
    chip.sectorSize_ = 0x1000;
    chip.banked_ = true;
    return chip;
}

uint32_t FlashChip::cellAddress(uint32_t address) const {
    if (banked_)
        address = (bank_ << 16) | (address & 0xFFFF);
    return address % size();
}

uint8_t FlashChip::cfiByte(uint32_t address) const {
    uint32_t index = address;
    if (width_ == 16) {
        if (address & 1)
            return 0x00; // high byte of every word
        index = address >> 1;
    }
    index &= 0x7F;
    const uint32_t sectors = std::max<uint32_t>(1, size() / sectorSize_);
    const uint32_t sectorUnits = std::max<uint32_t>(1, std::min(size(), sectorSize_) / 256);
    switch (index) {
    case 0x10:
        return 'Q';
    case 0x11:
        return 'R';
    case 0x12:
        return 'Y';
    case 0x13:
        return 0x02; // primary command set: AMD-compatible
    case 0x15:
        return 0x40; // primary extended table at 0x40
    case 0x1B:
        return 0x27; // Vcc min 2.7 V
    case 0x1C:
        return 0x36; // Vcc max 3.6 V
    case 0x1F:
        return 0x04; // typical byte program 2^4 us
    case 0x21:
        return 0x0A; // typical sector erase 2^10 ms
    case 0x23:
        return 0x05;
    case 0x25:
        return 0x04;
    case 0x27:
        return static_cast<uint8_t>(log2Of(size())); // device size 2^n bytes
    case 0x28:
        return width_ == 16 ? 0x02 : 0x00; // interface: x8/x16, or x8 only
    case 0x2C:
        return 0x01; // one erase block region
    case 0x2D:
        return static_cast<uint8_t>((sectors - 1) & 0xFF);
    case 0x2E:
        return static_cast<uint8_t>((sectors - 1) >> 8);
    case 0x2F:
        return static_cast<uint8_t>(sectorUnits & 0xFF); // sector size in 256-byte units
    case 0x30:
        return static_cast<uint8_t>(sectorUnits >> 8);
    default:
        return 0x00;
    }
}

bool FlashChip::arrayCell(uint32_t address, uint32_t &cell) {
    if (erase_.busy() || state_ == State::Cfi || state_ == State::Id)
        return false;
    cell = cellAddress(address);
    return true;
}

uint8_t FlashChip::read(uint32_t address) {
    if (erase_.busy()) {
        // Data polling: DQ7 reads 0 until done, DQ6 toggles on every read.
        toggle_ ^= 0x40;
        return toggle_;
    }
    if (state_ == State::Cfi)
        return cfiByte(address);
    if (state_ == State::Id)
        return (address & 1) ? device_ : manufacturer_;
    return array_[cellAddress(address)];
}

void FlashChip::write(uint32_t address, uint8_t value) {
    if (erase_.busy())
        return; // the chip ignores the bus until the erase is done
    const uint32_t cmd = address & commandMask_;
    if (value == 0xF0 && state_ != State::Program && state_ != State::BankSelect) {
        state_ = State::Array;
        return;
    }
    switch (state_) {
    case State::Array:
        if (cmd == unlockA_ && value == 0xAA)
            state_ = State::Unlocked1;
        else if (cfiEntry_ != 0 && cmd == cfiEntry_ && value == 0x98)
            state_ = State::Cfi;
        return;
    case State::Cfi:
    case State::Id:
        return; // only 0xF0 (above) leaves the query modes
    case State::Unlocked1:
        state_ = (cmd == unlockB_ && value == 0x55) ? State::Unlocked2 : State::Array;
        return;
    case State::Unlocked2:
        state_ = State::Array;
        if (cmd != unlockA_)
            return;
        if (value == 0xA0)
            state_ = State::Program;
        else if (value == 0x80)
            state_ = State::Erase1;
        else if (value == 0xB0 && banked_)
            state_ = State::BankSelect;
        else if (value == 0x90 && hasId_)
            state_ = State::Id;
        return;
    case State::Program:
        // Programming can only pull bits low; raising them takes an erase.
        if (!faults_.ignoreProgram)
            array_[cellAddress(address)] &= value;
        state_ = State::Array;
        return;
    case State::BankSelect:
        if ((address & 0xFFFF) == 0)
            bank_ = size() > 0x10000 ? (value & 1u) : 0;
        state_ = State::Array;
        return;
    case State::Erase1:
        state_ = (cmd == unlockA_ && value == 0xAA) ? State::Erase2 : State::Array;
        return;
    case State::Erase2:
        state_ = (cmd == unlockB_ && value == 0x55) ? State::Erase3 : State::Array;
        return;
    case State::Erase3:
        state_ = State::Array;
        if ((cmd == unlockA_ && value == 0x10) || value == 0x30) {
            if (faults_.neverErase) {
                // Stuck before a cell changed: busy for ever, contents kept.
                erase_.startEndless();
                return;
            }
        }
        if (cmd == unlockA_ && value == 0x10) {
            std::fill(array_.begin(), array_.end(), 0xFF);
            erase_.start();
        } else if (value == 0x30) {
            const uint32_t start = cellAddress(address) / sectorSize_ * sectorSize_;
            const uint32_t end = std::min(size(), start + sectorSize_);
            std::fill(array_.begin() + start, array_.begin() + end, 0xFF);
            erase_.start();
        }
        return;
    }
}

} // namespace board
