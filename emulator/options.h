// The kavo-board command line, and the cartridge it describes.
//
//   kavo-board MOUNTPOINT (--gb ROM [--save FILE]
//                         | --gba ROM --save-type TYPE [--save FILE]
//                         | --gb-flash BYTES --flash-width 8|16 [--rom FILE]
//                         | --empty)
//                         [--next-gb ROM [--next-save FILE]
//                          | --next-gba ROM --next-save-type TYPE [--next-save FILE]]
//                         [--firmware TEXT] [--erase-ms N] [--log FILE]
//                         [--require-sync] [--usb full|high|none]
//                         [--corrupt-write N] [--fail-read-after N] [--short-read]
//                         [--disconnect-after N] [--never-erase] [--ignore-program]
//                         [--flaky-bank N:K]... [--flaky-save-bank N:K]...
//                         [--flaky-rate R] [--seed S]
//                         [--mirror-rom] [--flash-id MAN:DEV] [--clock-epoch T] [-f]
#pragma once

#include "board.h"
#include "cartridge.h"
#include "erase_timer.h"
#include "gba_cart.h"
#include "save_file.h"

#include <memory>
#include <string>
#include <vector>

namespace board {

enum class SlotKind { Unset, Gb, Gba, GbFlash, Empty };

struct Options {
    std::string mountpoint;
    SlotKind slot = SlotKind::Unset;
    std::string romPath;  // --gb, --gba, or --rom with --gb-flash
    std::string savePath; // --save
    GbaSaveType saveType = GbaSaveType::None;
    bool saveTypeGiven = false;
    uint32_t flashBytes = 0;
    int flashWidth = 0;
    std::string firmware = "KDX_PCB02_FW303";
    int eraseMs = 1500;
    std::string logPath;
    bool foreground = false;
    int64_t corruptWrite = -1;    // --corrupt-write: index of the data byte to flip
    int64_t failReadAfter = -1;   // --fail-read-after
    bool shortRead = false;       // --short-read
    int64_t disconnectAfter = -1; // --disconnect-after (frames)
    FlashFaults flashFaults;      // --never-erase, --ignore-program
    FlakyOptions flaky;           // --flaky-bank, --flaky-save-bank, --flaky-rate, --seed
    bool seedGiven = false;
    UsbSpeed usb = UsbSpeed::None;
    bool requireSync = false; // --require-sync (the FUSE front end's business)
    bool mirrorRom = false;   // --mirror-rom
    int64_t clockEpoch = -1;  // --clock-epoch: the GB clock's fixed UNIX time
    bool flashIdGiven = false;
    uint8_t flashManufacturer = 0; // --flash-id
    uint8_t flashDevice = 0;
    // The cartridge that SIGUSR1 puts in while the board stays mounted
    // (--next-gb, --next-gba): Gb, Gba or Unset for none.
    SlotKind nextSlot = SlotKind::Unset;
    std::string nextRomPath;
    std::string nextSavePath; // --next-save
    GbaSaveType nextSaveType = GbaSaveType::None;
    bool nextSaveTypeGiven = false;
};

// The board's own share of the options (faults, link speed).
BoardOptions boardOptions(const Options &options);

// args without the program name. false (and a one-line reason) on any error.
bool parseOptions(const std::vector<std::string> &args, Options &options, std::string &error);
std::string usageText();

// The cartridge the options describe, with its ROM and save file loaded.
struct Slot {
    std::unique_ptr<Cartridge> cartridge;
    SaveFile saveFile;
    std::string description; // one line for the start-up message
};

bool makeSlot(const Options &options, Clock clock, Slot &slot, std::string &error);
// The cartridge of --next-gb or --next-gba, made the same way. The variants
// that name one chip (--mirror-rom, --flash-id, --never-erase,
// --ignore-program) stay with the first cartridge; --clock-epoch applies to
// either. Only called when options.nextSlot is set.
bool makeNextSlot(const Options &options, Clock clock, Slot &slot, std::string &error);

} // namespace board
