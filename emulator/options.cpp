/*
 * Turns the command line of the emulated board into checked settings, and those settings into the
 * cartridges it holds. parseOptions runs first: one pass over the arguments fills an Options, then
 * the combinations are checked and file names made absolute. makeSlot takes the accepted Options,
 * reads the ROM and save files and builds the cartridge; makeNextSlot does the same for the second
 * one by rewriting a copy and calling makeSlot. boardOptions picks out the settings that concern
 * the board rather than a cartridge. Problems are reported by returning false with a message in
 * the error string.
 */
#include "options.h"

#include "gb_flash_cart.h"
#include "gb_mgba_cart.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace board {

namespace {

// Out of the foreground the board leaves its starting folder for "/", and
// writes the save file only when it is unmounted: a relative name would
// then land in "/". Every file is named from where the board was started.
bool makeAbsolute(std::string &path, std::string &error) {
    // An empty path stands for an option that was not given. It must stay empty, because later
    // code tests for emptiness to decide whether there is a file at all.
    if (path.empty() || path.front() == '/')
        return true;
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failed);
    if (failed) {
        error = path + ": " + failed.message();
        return false;
    }
    path = absolute.string();
    return true;
}

// Reads a whole number with an optional K, KiB, M or MiB suffix. Base 0 lets strtoull take 0x for
// hexadecimal and a leading 0 for octal, so "32K" gives 32768 and "010" gives 8. A leading minus
// is refused up front because strtoull would accept it and wrap to a huge value. It words no
// message; the callers do that.
bool parseNumber(const std::string &text, uint64_t &value) {
    if (text.empty() || text[0] == '-')
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for this one.
    errno = 0;
    char *end = nullptr;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str())
        return false;
    uint64_t scale = 1;
    const std::string suffix(end);
    if (suffix == "K" || suffix == "KiB")
        scale = 1024;
    else if (suffix == "M" || suffix == "MiB")
        scale = 1024 * 1024;
    else if (!suffix.empty())
        return false;
    // The product may wrap around 64 bits, and dividing it back reveals that. With n = 2^60 and
    // suffix K the product wraps to 0, and 0 / 1024 is not n, so the text is refused.
    value = n * scale;
    return value / scale == n;
}

// Records the kind of the first cartridge. Any second cartridge option is refused, even the same
// one repeated, because the slot is then no longer Unset.
bool setSlot(Options &options, SlotKind kind, const std::string &option, std::string &error) {
    if (options.slot != SlotKind::Unset) {
        error = option + ": only one of --gb, --gba, --gb-flash and --empty may be given";
        return false;
    }
    options.slot = kind;
    return true;
}

// Takes the title from the ROM header, at most the 15 bytes 0x134 to 0x142, stopping at the first
// zero byte. Unprintable bytes become '?' so that the description stays readable, and a ROM too
// short to hold the header gives a shorter or empty title.
std::string gbTitle(const std::vector<uint8_t> &rom) {
    std::string title;
    for (size_t i = 0x134; i < 0x143 && i < rom.size() && rom[i] != 0; ++i)
        title += static_cast<char>(rom[i] >= 0x20 && rom[i] < 0x7F ? rom[i] : '?');
    return title;
}

// Has three outcomes: no save path leaves the slot's saveFile alone and succeeds with exists
// false; a file that is not there yet also succeeds with exists false; a read error fails. Callers
// must test exists before they use image.
bool loadSave(const Options &options, Slot &slot, std::vector<uint8_t> &image, bool &exists,
              std::string &error) {
    exists = false;
    if (options.savePath.empty())
        return true;
    if (!readWholeFile(options.savePath, image, exists, error))
        return false;
    // The path is kept even when the file does not exist yet, paired with empty contents, so a
    // first run can start without a save file.
    slot.saveFile = SaveFile(options.savePath, exists ? image : std::vector<uint8_t>());
    return true;
}

// The limit of 2^40 keeps the value well inside int64_t, so a parsed count is never negative.
// parseOptions relies on that when it takes a clockEpoch of 0 or more as given.
bool parseCount(const std::string &option, const std::string &text, int64_t &out,
                std::string &error) {
    uint64_t n = 0;
    if (!parseNumber(text, n) || n > (uint64_t{1} << 40)) {
        error = option + ": " + text + " is not a count";
        return false;
    }
    out = static_cast<int64_t>(n);
    return true;
}

// N:K, both numbers, K at least 1; a bank named twice is refused.
bool parseFlakyBank(const std::string &option, const std::string &text,
                    std::vector<FlakyBank> &banks, std::string &error) {
    // For "3:2" this gives bank 3 and 2 reads. Both halves go through parseNumber, so hexadecimal
    // and suffixes work here too, and the limits make the narrowing to 32 bits below lossless.
    const size_t colon = text.find(':');
    uint64_t bank = 0;
    uint64_t reads = 0;
    if (colon == std::string::npos || !parseNumber(text.substr(0, colon), bank) ||
        !parseNumber(text.substr(colon + 1), reads) || bank > 0xFFFF || reads < 1 ||
        reads > (1u << 30)) {
        error = option + ": " + text + " is not BANK:READS (READS at least 1)";
        return false;
    }
    // Banks are compared as numbers, not as text: "0x10:1" followed by "16:5" is refused as the
    // same bank.
    for (const FlakyBank &given : banks) {
        if (given.bank == bank) {
            error = option + ": bank " + text.substr(0, colon) + " is given twice";
            return false;
        }
    }
    banks.push_back({static_cast<uint32_t>(bank), static_cast<uint32_t>(reads)});
    return true;
}

// Accepts a probability from 0 to 1 inclusive. The whole text must be consumed, so "0.5x" fails,
// and text with no number in it fails as well because end then still points at its first
// character. rate is written even when the result is false.
bool parseRate(const std::string &text, double &rate) {
    if (text.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    rate = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(rate) && rate >= 0 && rate <= 1;
}

// A flaky bank past the end of the memory it names would never flip: a test
// written against it would pass without testing anything.
bool checkFlakyBanks(const char *option, const std::vector<FlakyBank> &banks, uint64_t memorySize,
                     uint32_t bankSize, const char *memory, std::string &error) {
    // Rounds up, so that a partly filled last bank counts: 2 KiB of save RAM with 8 KiB banks is
    // (2048 + 8191) / 8192 = 1 bank. Memory of size 0 has 0 banks, which refuses every bank
    // number.
    const uint64_t count = (memorySize + bankSize - 1) / bankSize;
    for (const FlakyBank &bank : banks) {
        if (bank.bank >= count) {
            error = std::string(option) + " " + std::to_string(bank.bank) + ": the " + memory +
                    " has " + std::to_string(count) + " bank" + (count == 1 ? "" : "s") + " of " +
                    std::to_string(bankSize / 1024) + " KiB";
            return false;
        }
    }
    return true;
}

// Picks the bank sizes that the usage text promises: 1 MiB and 64 KiB for GBA, 16 KiB and 8 KiB
// for GB. It is called from makeSlot and not from parseOptions because the ROM size is known only
// after the file has been read.
bool checkFlakySlot(const Options &options, uint64_t romSize, uint64_t saveSize, bool gba,
                    std::string &error) {
    return checkFlakyBanks("--flaky-bank", options.flaky.romBanks, romSize,
                           gba ? (1u << 20) : 0x4000u, "ROM", error) &&
           checkFlakyBanks("--flaky-save-bank", options.flaky.saveBanks, saveSize,
                           gba ? 0x10000u : 0x2000u, "save memory", error);
}

// Splits text such as "0xC2:0x09" at the colon into two byte values. Both outputs are written only
// once both halves have passed, so a refused text leaves them unchanged.
bool parseFlashId(const std::string &text, uint8_t &manufacturer, uint8_t &device) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    uint64_t m = 0;
    uint64_t d = 0;
    if (!parseNumber(text.substr(0, colon), m) || !parseNumber(text.substr(colon + 1), d) ||
        m > 0xFF || d > 0xFF)
        return false;
    manufacturer = static_cast<uint8_t>(m);
    device = static_cast<uint8_t>(d);
    return true;
}

} // namespace

// Copies the settings that act on the board itself. Flash faults are not among them: makeSlot
// hands those to the flash chip. Logging of transfers has no switch of its own and follows from a
// log path being set.
BoardOptions boardOptions(const Options &options) {
    BoardOptions b;
    b.corruptWrite = options.corruptWrite;
    b.failReadAfter = options.failReadAfter;
    b.shortRead = options.shortRead;
    b.disconnectAfter = options.disconnectAfter;
    b.flaky = options.flaky;
    b.usb = options.usb;
    b.logTransfers = !options.logPath.empty();
    return b;
}

// The defaults and limits quoted here are plain text, not derived from the parser or from Options.
// Whoever changes one of those has to change this text as well.
std::string usageText() {
    return "usage: kavo-board MOUNTPOINT CARTRIDGE [options]\n"
           "cartridge (exactly one):\n"
           "  --gb ROM [--save FILE]                     GB/GBC cartridge\n"
           "  --gba ROM --save-type TYPE [--save FILE]   GBA cartridge; TYPE is none, sram,\n"
           "                                             flash64, flash128, eeprom4k, eeprom64k\n"
           "  --gb-flash BYTES --flash-width 8|16 [--rom FILE]\n"
           "                                             GB flash cartridge, erased or preloaded\n"
           "  --empty                                    no cartridge\n"
           "the cartridge put in on SIGUSR1 (optional):\n"
           "  --next-gb ROM [--next-save FILE]\n"
           "  --next-gba ROM --next-save-type TYPE [--next-save FILE]\n"
           "                    on SIGUSR1 the board takes the cartridge out (its save\n"
           "                    written to its file) and puts this one in, as a hand\n"
           "                    would: the mount, the firmware and the files stay. The\n"
           "                    next SIGUSR1 swaps back, and so on. The swap happens\n"
           "                    before the next request the board serves, which logs\n"
           "                    \"cartridge swapped\" on standard error and in --log\n"
           "options:\n"
           "  --firmware TEXT   identification at 0x8000 of V-DRIVER.DMP (default "
           "KDX_PCB02_FW303)\n"
           "  --erase-ms N      how long a flash erase takes (default 1500)\n"
           "  --log FILE        one line per frame received\n"
           "  --require-sync    command-file data counts only once fsync'd, or written\n"
           "                    through a handle opened with O_SYNC, O_DSYNC or O_DIRECT\n"
           "  --usb SPEED       full, high or none (default): charge USB transfer time\n"
           "cartridge variants:\n"
           "  --mirror-rom      GBA: the ROM repeats across the bus instead of open bus\n"
           "  --clock-epoch T   GB clock cartridge: the clock reads UNIX time T, fixed\n"
           "  --flash-id M:D    GBA flash save: the identification it answers\n"
           "                    (default 0xBF:0xD4 for flash64, 0xC2:0x09 for flash128)\n"
           "fault injection:\n"
           "  --corrupt-write N flip the lowest bit of the N-th data byte written to the\n"
           "                    cartridge (0 = the first), for testing verification\n"
           "  --fail-read-after N  reads after the first N fail with EIO\n"
           "  --short-read      every read delivers half the bytes asked for\n"
           "  --disconnect-after N  after N frames the board is gone: all access fails\n"
           "  --never-erase     a flash erase never completes\n"
           "  --ignore-program  the flash chip ignores program commands\n"
           "  --flaky-bank N:K  ROM bank N (GB: 16 KiB at N*0x4000, GBA: 1 MiB at N<<20):\n"
           "                    each of the first K reads that touch it returns one bit\n"
           "                    flipped, another byte and bit each time; later reads are\n"
           "                    right. May be given once per bank\n"
           "  --flaky-save-bank N:K  the same for save bank N (GB: 8 KiB, GBA: 64 KiB)\n"
           "  --flaky-rate R    each ROM or save byte a read returns has one random bit\n"
           "                    flipped with probability R (0 to 1, e.g. 0.0001)\n"
           "  --seed S          the flips' random source (default 1): the same seed and\n"
           "                    reads give the same flips\n"
           "                    A read is one read request of DUMP.ROM or one GBA save\n"
           "                    read command; the cartridge and save file keep their bytes\n"
           "  -f                stay in the foreground\n";
}

// Starts from a fresh Options, so nothing survives from an earlier call. On failure the result is
// only partly filled and should not be used; on success the file paths are absolute and the
// combinations that need no file contents have been checked.
bool parseOptions(const std::vector<std::string> &args, Options &options, std::string &error) {
    options = Options();
    for (size_t i = 0; i < args.size(); ++i) {
        // The reference stays bound to the option's own name while value() moves i forward, so
        // messages built afterwards still name the option and not its value.
        const std::string &arg = args[i];
        // Takes the next argument as it stands, even if it starts with a dash, and advances i so
        // that the loop does not read it again as an option.
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "-f") {
            options.foreground = true;
        } else if (arg == "--gb" || arg == "--gba") {
            if (!setSlot(options, arg == "--gb" ? SlotKind::Gb : SlotKind::Gba, arg, error) ||
                !value(options.romPath))
                return false;
        } else if (arg == "--next-gb" || arg == "--next-gba") {
            if (options.nextSlot != SlotKind::Unset) {
                error = arg + ": only one of --next-gb and --next-gba may be given";
                return false;
            }
            options.nextSlot = arg == "--next-gb" ? SlotKind::Gb : SlotKind::Gba;
            if (!value(options.nextRomPath))
                return false;
        } else if (arg == "--next-save") {
            if (!value(options.nextSavePath))
                return false;
        } else if (arg == "--next-save-type") {
            if (!value(text))
                return false;
            if (!parseGbaSaveType(text, options.nextSaveType)) {
                error = "--next-save-type: " + text +
                        " is not one of none, sram, flash64, "
                        "flash128, eeprom4k, eeprom64k";
                return false;
            }
            // Needs its own flag because none is a legitimate save type: the stored type alone
            // could not tell "none was chosen" from "nothing was given".
            options.nextSaveTypeGiven = true;
        } else if (arg == "--gb-flash") {
            uint64_t bytes = 0;
            if (!setSlot(options, SlotKind::GbFlash, arg, error) || !value(text))
                return false;
            // MBC5 banking reaches 512 banks of 16 KiB; a chip is a power of two.
            if (!parseNumber(text, bytes) || bytes < 0x8000 || bytes > (8u << 20) ||
                (bytes & (bytes - 1)) != 0) {
                error = "--gb-flash: " + text + " is not a power of two from 32K to 8M bytes";
                return false;
            }
            options.flashBytes = static_cast<uint32_t>(bytes);
        } else if (arg == "--flash-width") {
            if (!value(text))
                return false;
            // Compared as text, so std::stoi below sees only "8" or "16" and cannot throw. Other
            // spellings such as "0x8" are refused.
            if (text != "8" && text != "16") {
                error = "--flash-width: " + text + " is neither 8 nor 16";
                return false;
            }
            options.flashWidth = std::stoi(text);
        } else if (arg == "--rom") {
            if (!value(options.romPath))
                return false;
            // Unlike --flash-width, which may stand on either side of --gb-flash, --rom has to
            // follow it. It shares romPath with --gb and --gba, and this check keeps it from
            // replacing the ROM named there.
            if (options.slot != SlotKind::GbFlash) {
                error = "--rom belongs after --gb-flash";
                return false;
            }
        } else if (arg == "--empty") {
            if (!setSlot(options, SlotKind::Empty, arg, error))
                return false;
        } else if (arg == "--save") {
            if (!value(options.savePath))
                return false;
        } else if (arg == "--save-type") {
            if (!value(text))
                return false;
            if (!parseGbaSaveType(text, options.saveType)) {
                error = "--save-type: " + text +
                        " is not one of none, sram, flash64, "
                        "flash128, eeprom4k, eeprom64k";
                return false;
            }
            options.saveTypeGiven = true;
        } else if (arg == "--firmware") {
            if (!value(options.firmware))
                return false;
            if (options.firmware.size() > 16) {
                error = "--firmware: the identification holds at most 16 characters";
                return false;
            }
        } else if (arg == "--erase-ms") {
            uint64_t ms = 0;
            if (!value(text))
                return false;
            // The limit is ten minutes, which fits an int. The number goes through parseNumber, so
            // "2K" means 2048 milliseconds.
            if (!parseNumber(text, ms) || ms > 600000) {
                error = "--erase-ms: " + text + " is not a number of milliseconds up to 600000";
                return false;
            }
            options.eraseMs = static_cast<int>(ms);
        } else if (arg == "--corrupt-write") {
            uint64_t index = 0;
            if (!value(text))
                return false;
            if (!parseNumber(text, index) || index > (1u << 30)) {
                error = "--corrupt-write: " + text + " is not a byte index";
                return false;
            }
            options.corruptWrite = static_cast<int64_t>(index);
        } else if (arg == "--fail-read-after" || arg == "--disconnect-after") {
            // The conditional yields a reference to one of the two fields, so parseCount writes
            // straight into the one that belongs to this option.
            if (!value(text) || !parseCount(arg, text,
                                            arg == "--fail-read-after" ? options.failReadAfter
                                                                       : options.disconnectAfter,
                                            error))
                return false;
        } else if (arg == "--flaky-bank" || arg == "--flaky-save-bank") {
            // Repeated options add to a list instead of replacing the last value. ROM and save
            // banks have separate lists, so bank 0 may appear once in each.
            if (!value(text) || !parseFlakyBank(arg, text,
                                                arg == "--flaky-bank" ? options.flaky.romBanks
                                                                      : options.flaky.saveBanks,
                                                error))
                return false;
        } else if (arg == "--flaky-rate") {
            if (!value(text))
                return false;
            if (!parseRate(text, options.flaky.rate)) {
                error = "--flaky-rate: " + text + " is not a probability from 0 to 1";
                return false;
            }
        } else if (arg == "--seed") {
            uint64_t seed = 0;
            if (!value(text))
                return false;
            if (!parseNumber(text, seed)) {
                error = "--seed: " + text + " is not a number";
                return false;
            }
            // The full 64-bit range is allowed as a seed, which leaves no value free to mean "not
            // given"; seedGiven records that for the check after the loop.
            options.flaky.seed = seed;
            options.seedGiven = true;
        } else if (arg == "--short-read") {
            options.shortRead = true;
        } else if (arg == "--never-erase") {
            options.flashFaults.neverErase = true;
        } else if (arg == "--ignore-program") {
            options.flashFaults.ignoreProgram = true;
        } else if (arg == "--require-sync") {
            options.requireSync = true;
        } else if (arg == "--clock-epoch") {
            if (!value(text) || !parseCount(arg, text, options.clockEpoch, error))
                return false;
        } else if (arg == "--mirror-rom") {
            options.mirrorRom = true;
        } else if (arg == "--flash-id") {
            if (!value(text))
                return false;
            if (!parseFlashId(text, options.flashManufacturer, options.flashDevice)) {
                error = "--flash-id: " + text + " is not MANUFACTURER:DEVICE (two bytes)";
                return false;
            }
            options.flashIdGiven = true;
        } else if (arg == "--usb") {
            if (!value(text))
                return false;
            if (text == "full")
                options.usb = UsbSpeed::Full;
            else if (text == "high")
                options.usb = UsbSpeed::High;
            else if (text == "none")
                options.usb = UsbSpeed::None;
            else {
                error = "--usb: " + text + " is not one of full, high, none";
                return false;
            }
        } else if (arg == "--log") {
            if (!value(options.logPath))
                return false;
        } else if (!arg.empty() && arg[0] == '-') {
            // A mount point whose name starts with a dash would end up here; it has to be written
            // with a path in front, such as ./-name.
            error = "unknown option " + arg;
            return false;
        } else if (options.mountpoint.empty()) {
            options.mountpoint = arg;
        } else {
            error = "unexpected argument " + arg;
            return false;
        }
    }

    // The checks on combinations wait until the loop is over, so that an option may come before
    // the cartridge option it belongs to.
    if (options.mountpoint.empty()) {
        error = "no mount point given";
        return false;
    }
    if (options.slot == SlotKind::Unset) {
        error = "no cartridge: give one of --gb, --gba, --gb-flash or --empty";
        return false;
    }
    if (options.slot == SlotKind::Gba && !options.saveTypeGiven) {
        error = "--gba needs --save-type";
        return false;
    }
    if (options.slot != SlotKind::Gba && options.saveTypeGiven) {
        error = "--save-type belongs to --gba";
        return false;
    }
    // The parser stores only 8 or 16, so a width of 0 means that --flash-width was not given.
    if (options.slot == SlotKind::GbFlash && options.flashWidth == 0) {
        error = "--gb-flash needs --flash-width 8 or 16";
        return false;
    }
    if (options.slot != SlotKind::GbFlash && options.flashWidth != 0) {
        error = "--flash-width belongs to --gb-flash";
        return false;
    }
    if (!options.savePath.empty() && options.slot != SlotKind::Gb &&
        options.slot != SlotKind::Gba) {
        error = "--save belongs to --gb or --gba";
        return false;
    }
    // Only a GBA cartridge with one of the two flash save types carries a flash chip for its save.
    // The checks on flash faults and on the flash identification both build on this.
    const bool gbaFlash =
        options.slot == SlotKind::Gba &&
        (options.saveType == GbaSaveType::Flash64 || options.saveType == GbaSaveType::Flash128);
    if ((options.flashFaults.neverErase || options.flashFaults.ignoreProgram) && !gbaFlash &&
        options.slot != SlotKind::GbFlash) {
        error = std::string(options.flashFaults.neverErase ? "--never-erase" : "--ignore-program") +
                " needs a flash chip: --gb-flash, or --gba with a flash save";
        return false;
    }
    if (options.flashIdGiven && !gbaFlash) {
        error = "--flash-id belongs to --gba with --save-type flash64 or flash128";
        return false;
    }
    // A negative clockEpoch means the option was not given; 0 is a valid time and counts as given.
    if (options.clockEpoch >= 0 && options.slot != SlotKind::Gb) {
        error = "--clock-epoch belongs to --gb";
        return false;
    }
    // Unset was refused above, so the only slot this can still turn away is Empty.
    if (options.flaky.any() && options.slot != SlotKind::Gb && options.slot != SlotKind::Gba &&
        options.slot != SlotKind::GbFlash) {
        error = "the --flaky options need a cartridge: --gb, --gba or --gb-flash";
        return false;
    }
    if (!options.flaky.saveBanks.empty() && options.slot == SlotKind::GbFlash) {
        error = "--flaky-save-bank: a GB flash cartridge has no save memory";
        return false;
    }
    if (options.seedGiven && !options.flaky.any()) {
        error = "--seed belongs to --flaky-bank, --flaky-save-bank or --flaky-rate";
        return false;
    }
    if (options.mirrorRom && options.slot != SlotKind::Gba) {
        error = "--mirror-rom belongs to --gba";
        return false;
    }
    // The matching question for a GB cartridge has to wait for makeSlot, since the size of its
    // save RAM is known only once the ROM has been loaded.
    if (options.slot == SlotKind::Gba && options.saveType == GbaSaveType::None &&
        !options.savePath.empty()) {
        error = "--save needs a save memory: --save-type none has none";
        return false;
    }
    // From here on the second cartridge gets the same pairing rules as the first. Without
    // --next-gb or --next-gba its slot stays Unset, and its save options are then refused.
    if (options.nextSlot == SlotKind::Gba && !options.nextSaveTypeGiven) {
        error = "--next-gba needs --next-save-type";
        return false;
    }
    if (options.nextSlot != SlotKind::Gba && options.nextSaveTypeGiven) {
        error = "--next-save-type belongs to --next-gba";
        return false;
    }
    if (!options.nextSavePath.empty() && options.nextSlot == SlotKind::Unset) {
        error = "--next-save belongs to --next-gb or --next-gba";
        return false;
    }
    if (options.nextSlot == SlotKind::Gba && options.nextSaveType == GbaSaveType::None &&
        !options.nextSavePath.empty()) {
        error = "--next-save needs a save memory: --next-save-type none has none";
        return false;
    }
    // Has to come before the comparison below. Once both names are absolute and normalized,
    // "a.sav" and "./x/../a.sav" are found to be the same file. The comparison works on the names
    // alone, so it does not follow symbolic links.
    if (!(makeAbsolute(options.romPath, error) && makeAbsolute(options.savePath, error) &&
          makeAbsolute(options.logPath, error) && makeAbsolute(options.nextRomPath, error) &&
          makeAbsolute(options.nextSavePath, error)))
        return false;
    // Each cartridge writes its save back on its own; one file for both
    // would end up holding whichever was written last.
    if (!options.savePath.empty() &&
        std::filesystem::path(options.savePath).lexically_normal() ==
            std::filesystem::path(options.nextSavePath).lexically_normal()) {
        error = "--next-save: " + options.nextSavePath + " is the first cartridge's save file";
        return false;
    }
    return true;
}

// Builds the cartridge for options.slot and describes it. The cartridge is moved into the slot as
// the last step of its case, so after a failure the slot has no cartridge, though saveFile may
// already be set. The options should have passed parseOptions, which rules out the combinations
// not checked again here.
bool makeSlot(const Options &options, Clock clock, Slot &slot, std::string &error) {
    slot = Slot();
    const std::chrono::milliseconds eraseTime(options.eraseMs);
    std::vector<uint8_t> rom;
    bool exists = false;
    // A flash cartridge given without --rom has an empty path here. rom then stays empty, which
    // further down means an erased chip.
    if (options.slot != SlotKind::Empty && !options.romPath.empty()) {
        if (!readWholeFile(options.romPath, rom, exists, error))
            return false;
        // A missing file is reported through exists and not as a read error. For a ROM that is
        // fatal, while loadSave accepts it as a save that has yet to be written.
        if (!exists) {
            error = options.romPath + ": no such file";
            return false;
        }
    }

    std::vector<uint8_t> save;
    bool saveExists = false;
    switch (options.slot) {
    // makeNextSlot passes Unset when no second cartridge was named, and gets an empty slot for it.
    case SlotKind::Unset:
    case SlotKind::Empty:
        slot.cartridge = std::make_unique<EmptySlot>();
        slot.description = "no cartridge";
        return true;

    case SlotKind::Gb: {
        // The title and the size are taken before rom is moved into the cartridge, because the
        // vector can no longer be relied on afterwards.
        const std::string title = gbTitle(rom);
        const uint64_t romSize = rom.size();
        auto cart = MgbaGbCart::create(std::move(rom), error);
        if (!cart) {
            error = options.romPath + ": " + error;
            return false;
        }
        if (options.clockEpoch >= 0) {
            // The lambda captures a copy of the number, so the cartridge's clock does not depend
            // on options staying alive. The clock argument of makeSlot plays no part for a GB
            // cartridge.
            const int64_t epoch = options.clockEpoch;
            cart->setClock([epoch] { return epoch; });
        }
        if (!loadSave(options, slot, save, saveExists, error))
            return false;
        // A cartridge with a clock but no save RAM may still have a save file; only one with
        // neither is refused.
        if (!options.savePath.empty() && cart->saveSize() == 0 && !cart->hasClock()) {
            error = "--save: this cartridge has no save RAM";
            return false;
        }
        // Without an existing file the cartridge keeps the save memory it was created with.
        if (saveExists && !cart->loadSaveImage(save, error)) {
            error = options.savePath + ": " + error;
            return false;
        }
        if (!checkFlakySlot(options, romSize, cart->saveSize(), false, error))
            return false;
        slot.description = "GB cartridge \"" + title + "\", " + cart->controllerName() +
                           ", save RAM " + std::to_string(cart->saveSize()) + " bytes" +
                           (cart->hasClock() ? ", clock" : "");
        slot.cartridge = std::move(cart);
        return true;
    }

    case SlotKind::Gba: {
        const uint64_t romSize = rom.size();
        auto cart = std::make_unique<GbaCart>(std::move(rom), options.saveType, std::move(clock),
                                              eraseTime);
        cart->setMirrored(options.mirrorRom);
        // The pointer is null when the save type has no flash chip, and there is then nothing to
        // configure. The identification is replaced only on request, so otherwise the chip keeps
        // its own.
        if (FlashChip *chip = cart->flashChip()) {
            chip->setFaults(options.flashFaults);
            if (options.flashIdGiven)
                chip->setId(options.flashManufacturer, options.flashDevice);
        }
        if (!loadSave(options, slot, save, saveExists, error))
            return false;
        if (saveExists && !cart->loadSaveImage(save, error)) {
            error = options.savePath + ": " + error;
            return false;
        }
        // Only the part of the ROM that fits on the bus counts: a flaky bank beyond kBusBytes is
        // refused even if the file is longer.
        if (!checkFlakySlot(options, std::min<uint64_t>(romSize, GbaCart::kBusBytes),
                            gbaSaveSize(options.saveType), true, error))
            return false;
        slot.description =
            "GBA cartridge" + std::string(options.mirrorRom ? " (mirrored ROM)" : "") +
            ", save memory " + std::to_string(gbaSaveSize(options.saveType)) + " bytes";
        slot.cartridge = std::move(cart);
        return true;
    }

    case SlotKind::GbFlash: {
        auto cart = std::make_unique<GbFlashCart>(options.flashBytes, options.flashWidth,
                                                  std::move(clock), eraseTime);
        cart->chip().setFaults(options.flashFaults);
        // Must precede the copy below, which takes its length from rom and would run past the end
        // of the chip's cells if the file were larger.
        if (rom.size() > options.flashBytes) {
            error = options.romPath + ": " + std::to_string(rom.size()) +
                    " bytes do not fit a chip of " + std::to_string(options.flashBytes);
            return false;
        }
        // The size checked is that of the chip, not of the ROM file: a 1 MiB chip has 64 banks of
        // 16 KiB, and a flaky bank may lie in the part the file leaves erased.
        if (!checkFlakySlot(options, options.flashBytes, 0, false, error))
            return false;
        // Preloading writes the cells directly instead of sending program commands, so it works
        // with --ignore-program too. An empty rom copies nothing.
        std::copy(rom.begin(), rom.end(), cart->chip().cells().begin());
        slot.description = "GB flash cartridge, " + std::to_string(options.flashBytes) +
                           " bytes, " + std::to_string(options.flashWidth) + "-bit chip" +
                           (rom.empty() ? ", erased" : ", preloaded");
        slot.cartridge = std::move(cart);
        return true;
    }
    }
    return false;
}

// Moves the --next fields into the places where makeSlot looks for the first cartridge's, working
// on a copy so that the caller's options stay as they were.
bool makeNextSlot(const Options &options, Clock clock, Slot &slot, std::string &error) {
    Options next = options;
    next.slot = options.nextSlot;
    next.romPath = options.nextRomPath;
    next.savePath = options.nextSavePath;
    next.saveType = options.nextSaveType;
    next.saveTypeGiven = options.nextSaveTypeGiven;
    // These settings were given for the first cartridge and must not carry over. The erase time
    // and the clock epoch are left in place, so a second GB cartridge shows the same fixed time as
    // the first.
    next.mirrorRom = false;
    next.flashIdGiven = false;
    next.flashFaults = FlashFaults();
    // The flaky banks were checked against the first cartridge: they belong
    // to the board's contacts, whichever cartridge sits in them.
    next.flaky = FlakyOptions();
    if (makeSlot(next, std::move(clock), slot, error))
        return true;
    // The message from makeSlot names options such as --save, so the prefix tells the user that
    // the second cartridge is meant.
    error = "the next cartridge: " + error;
    return false;
}

} // namespace board
