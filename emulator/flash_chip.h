// A JEDEC-style NOR flash chip, seen from its own address pins. One model
// serves both places the board meets flash: the chip of a GB flash cartridge
// and the flash save memory of a GBA cartridge; they differ only in the
// addresses their command cycles use and in what they answer.
//
// Commands (unlock = 0xAA at address A, then 0x55 at address B):
//   unlock, 0xA0 @A, then address=data  program one byte: new = old AND data
//   unlock, 0x80 @A, unlock, 0x10 @A     chip erase
//   unlock, 0x80 @A, unlock, 0x30 @sec   sector erase
//   unlock, 0xB0 @A, then 0x0000=bank    64 KiB bank select (GBA 128 KiB save)
//   unlock, 0x90 @A                      identification (GBA saves): even
//                                        addresses read the manufacturer,
//                                        odd ones the device
//   0x98 @cfiEntry                       CFI query (GB chips)
//   0xF0 anywhere                        back to reading the array
// A cycle that fits no sequence drops the chip back to reading the array.
// While an erase runs every read returns a status byte (DQ7 low, DQ6 toggling
// on each read) instead of data, never 0xFF, and writes are ignored, until
// the erase time has passed.
#pragma once

#include "erase_timer.h"

#include <cstdint>
#include <vector>

namespace board {

// Faults a flash chip can be given (--never-erase, --ignore-program).
struct FlashFaults {
    bool neverErase = false;    // an erase starts but never completes
    bool ignoreProgram = false; // program commands change no cell
};

class FlashChip {
public:
    // A GB cartridge chip. Width 8: a byte-wide chip, command cycles at
    // 0x555/0x2AA, CFI entered by 0x98 at 0x55 and answered in 8-bit layout
    // ('Q' 'R' 'Y' at 0x10-0x12, size code at 0x27). Width 16: a word-wide
    // chip wired in byte mode, so word addresses double on the byte bus:
    // command cycles at 0xAAA/0x555, CFI entered by 0x98 at 0xAA and answered
    // in 16-bit layout ('Q' 'R' 'Y' at 0x20/0x22/0x24, size code 2^n at 0x4E,
    // odd bytes 0). 64 KiB sectors.
    static FlashChip gbCartridgeChip(uint32_t size, int width, Clock clock,
                                     std::chrono::milliseconds eraseTime);
    // A GBA flash save of 64 or 128 KiB: command cycles at 0x5555/0x2AAA on
    // the 16-bit save bus, bank select for the second 64 KiB, 4 KiB sectors.
    static FlashChip gbaSaveChip(uint32_t size, Clock clock, std::chrono::milliseconds eraseTime);

    void setFaults(const FlashFaults &faults) { faults_ = faults; }
    // The identification answer; without one the chip ignores 0x90.
    void setId(uint8_t manufacturer, uint8_t device) {
        hasId_ = true;
        manufacturer_ = manufacturer;
        device_ = device;
    }

    uint8_t read(uint32_t address);
    void write(uint32_t address, uint8_t value);

    // The cell a read at address would return, when the chip reads its
    // array (no command, query or erase in progress).
    bool arrayCell(uint32_t address, uint32_t &cell);

    uint32_t size() const { return static_cast<uint32_t>(array_.size()); }
    int width() const { return width_; }
    bool erasing() { return erase_.busy(); }
    // The cells themselves, for preloading, save files and tests.
    std::vector<uint8_t> &cells() { return array_; }
    const std::vector<uint8_t> &cells() const { return array_; }

private:
    enum class State {
        Array,
        Unlocked1, // 0xAA at A seen
        Unlocked2, // 0x55 at B seen: the command byte comes next
        Program,   // the next write programs a byte
        Erase1,    // 0x80 seen: a second unlock follows
        Erase2,
        Erase3,     // 0x10 (chip) or 0x30 (sector) comes next
        BankSelect, // the next write at 0x0000 selects the bank
        Cfi,
        Id,
    };

    FlashChip(uint32_t size, Clock clock, std::chrono::milliseconds eraseTime);
    uint8_t cfiByte(uint32_t address) const;
    uint32_t cellAddress(uint32_t address) const;

    std::vector<uint8_t> array_;
    int width_ = 8;
    uint32_t unlockA_ = 0x555;
    uint32_t unlockB_ = 0x2AA;
    uint32_t commandMask_ = 0x7FF; // address lines the command decoder looks at
    uint32_t cfiEntry_ = 0;        // 0: no CFI
    uint32_t sectorSize_ = 0x10000;
    bool banked_ = false; // the address pins reach 64 KiB; a bank register adds A16
    uint32_t bank_ = 0;
    State state_ = State::Array;
    EraseTimer erase_;
    uint8_t toggle_ = 0;
    FlashFaults faults_;
    bool hasId_ = false;
    uint8_t manufacturer_ = 0;
    uint8_t device_ = 0;
};

} // namespace board
