// The dump board: takes command frames, drives the cartridge, and serves the
// reply file and the ROM window. No file system here; the FUSE front end only
// moves bytes between the three files and this object.
//
// Modes: CmdSelectGb then CmdGbInit puts the board on the GB/GBC edge,
// CmdSelectGba then CmdGbaInit on the GBA edge. Until the init frame of the
// selected mode has arrived the bus is idle: bus commands are refused (and
// logged) and the window reads 0xFF.
#pragma once

#include "cartridge.h"
#include "device/write_cipher.h"
#include "flaky_contacts.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace board {

// How long the USB link takes for what crosses it (--usb). None moves data
// instantly; the others charge each transfer of up to 64 KiB one command
// round trip plus its payload at the bulk rate of that speed.
enum class UsbSpeed { None, Full, High };

// What the board does besides carrying out frames: its faults, its link
// speed, and whether transfers are logged. The defaults are a sound board.
struct BoardOptions {
    // The data byte with this index among all data bytes written to the
    // cartridge (save and flash writes, counted from 0) reaches it with its
    // lowest bit flipped, as a bad contact would. -1: none.
    int64_t corruptWrite = -1;
    // Reads of the reply file and the ROM window served before every further
    // one fails with EIO. -1: none.
    int64_t failReadAfter = -1;
    // Every read delivers half the bytes asked for (rounded down).
    bool shortRead = false;
    // Frames taken (good or bad) before the board is gone: later frames are
    // lost, and every read and write fails with EIO. -1: never.
    int64_t disconnectAfter = -1;
    // Bits flipped in what reads of the ROM and the save memory return.
    FlakyOptions flaky;
    UsbSpeed usb = UsbSpeed::None;
    // One log line per command-file write and per read, with its round trips.
    bool logTransfers = false;
};

// What has crossed the link so far.
struct UsbCounters {
    uint64_t writes = 0;
    uint64_t reads = 0;
    uint64_t bytes = 0;
    uint64_t roundTrips = 0;
    std::chrono::nanoseconds time{0}; // what the --usb model charged
};

class Board {
public:
    enum class Mode { Idle, Gb, Gba };

    static constexpr uint64_t kReplyFileSize = 0x10000;    // V-DRIVER.DMP
    static constexpr uint64_t kReplyAreaSize = 0x8000;     // answers live below the identification
    static constexpr uint64_t kFirmwareOffset = 0x8000;    // 16-byte identification
    static constexpr uint64_t kWindowFileSize = 64u << 20; // DUMP.ROM
    static constexpr size_t kFirmwareMax = 16;

    using LogSink = std::function<void(const std::string &line)>;
    using Entropy = std::function<void(uint8_t *dst, size_t len)>;
    using Sleep = std::function<void(std::chrono::nanoseconds)>;
    static constexpr size_t kUsbTransferMax = 64 * 1024;

    // firmware: at most 16 characters (NUL-padded to 16 bytes).
    Board(std::unique_ptr<Cartridge> cartridge, const std::string &firmware);

    void setLog(LogSink sink) { log_ = std::move(sink); }
    void setOptions(const BoardOptions &options) {
        options_ = options;
        flaky_ = FlakyContacts(options.flaky);
    }
    const BoardOptions &options() const { return options_; }
    void setCorruptWrite(int64_t byteIndex) { options_.corruptWrite = byteIndex; }
    // Where the write keys come from; the system's random source by default.
    void setEntropy(Entropy entropy) { entropy_ = std::move(entropy); }
    // How the --usb model waits; a real sleep by default.
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }

    // Carries out the frames of one command-file write, in file order. A frame
    // with a wrong marker or check, and a trailing piece shorter than a
    // frame, are logged and ignored. Returns the number of frames acted on.
    // A board that is gone takes nothing (see lastWriteLost()).
    size_t receive(const uint8_t *data, size_t len);
    // True when the last receive() lost frames because the board went (or
    // was already) gone: the writer must see a failure.
    bool lastWriteLost() const { return lastWriteLost_; }
    // False once the board has gone (BoardOptions::disconnectAfter).
    bool connected() const { return !gone_; }

    // The reply file and the ROM window: the bytes delivered (short only at
    // the end of the file, or with BoardOptions::shortRead), or -EIO when the
    // read fails (BoardOptions::failReadAfter, or the board is gone).
    int64_t readReply(uint64_t offset, uint8_t *dst, size_t len);
    int64_t readWindow(uint64_t offset, uint8_t *dst, size_t len);

    const UsbCounters &usb() const { return usb_; }
    // "usb: 12 round trips (3 writes, 9 reads, 4096 bytes, 0.012 s)".
    std::string usbSummary() const;

    Mode mode() const { return mode_; }
    Cartridge &cartridge() { return *cartridge_; }
    // Pulls the cartridge out and puts another in (null: an empty slot),
    // while the board stays powered: its mode, key, reply file and counters
    // stay. Returns the cartridge taken out.
    std::unique_ptr<Cartridge> swapCartridge(std::unique_ptr<Cartridge> next);
    // The 16-byte block last handed out by CmdGetWriteKey.
    const std::array<uint8_t, 16> &writeKey() const { return key_; }

private:
    // Returns an empty string when the frame was carried out, else why not.
    std::string execute(const uint8_t *frame);
    std::string executeGb(const uint8_t *frame);
    std::string executeGba(const uint8_t *frame);
    std::string gbFlashWrite(const uint8_t *frame, bool wideChip);
    void gbaFlashBank(uint32_t bank);
    void reply(const uint8_t *data, size_t len);
    uint8_t dataByte(uint8_t value);
    void log(const std::string &line);
    // The fault and link checks every read passes; 0 lets it through.
    int64_t admitRead(const char *file, uint64_t offset, size_t &len);
    void chargeTransfer(const char *what, uint64_t offset, size_t len);
    // One read of the cartridge through the flaky contacts, if any.
    void flake(uint8_t *dst, const std::vector<CellOrigin> &origins);

    std::unique_ptr<Cartridge> cartridge_;
    std::array<uint8_t, kReplyFileSize> replyFile_{};
    Mode selected_ = Mode::Idle;
    Mode mode_ = Mode::Idle;
    uint32_t gbaRomAddress_ = 0; // halfword address, 24 bits
    std::array<uint8_t, 16> key_{};
    BlowfishLe cipher_;
    LogSink log_;
    Entropy entropy_;
    Sleep sleep_;
    BoardOptions options_;
    FlakyContacts flaky_;
    UsbCounters usb_;
    uint64_t frames_ = 0;
    int64_t dataBytesWritten_ = 0;
    int64_t readsServed_ = 0;
    bool gone_ = false;
    bool lastWriteLost_ = false;
};

} // namespace board
