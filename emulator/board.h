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
#include "write_cipher.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace board {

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

    // firmware: at most 16 characters (NUL-padded to 16 bytes).
    Board(std::unique_ptr<Cartridge> cartridge, const std::string &firmware);

    void setLog(LogSink sink) { log_ = std::move(sink); }
    // Fault injection: the byte with this index among all data bytes written
    // to the cartridge (save and flash writes, counted from the first) reaches
    // it with its lowest bit flipped, as a bad contact would. -1: none.
    void setCorruptWrite(int64_t byteIndex) { corruptAt_ = byteIndex; }
    // Where the write keys come from; the system's random source by default.
    void setEntropy(Entropy entropy) { entropy_ = std::move(entropy); }

    // Carries out the frames of one command-file write, in file order. A frame
    // with a wrong marker or check, and a trailing piece shorter than a
    // frame, are logged and ignored. Returns the number of frames acted on.
    size_t receive(const uint8_t *data, size_t len);

    // The reply file and the ROM window; both return the bytes delivered
    // (short only at the end of the file).
    size_t readReply(uint64_t offset, uint8_t *dst, size_t len) const;
    size_t readWindow(uint64_t offset, uint8_t *dst, size_t len);

    Mode mode() const { return mode_; }
    Cartridge &cartridge() { return *cartridge_; }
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

    std::unique_ptr<Cartridge> cartridge_;
    std::array<uint8_t, kReplyFileSize> replyFile_{};
    Mode selected_ = Mode::Idle;
    Mode mode_ = Mode::Idle;
    uint32_t gbaRomAddress_ = 0; // halfword address, 24 bits
    std::array<uint8_t, 16> key_{};
    BlowfishLe cipher_;
    LogSink log_;
    Entropy entropy_;
    uint64_t frames_ = 0;
    int64_t corruptAt_ = -1;
    int64_t dataBytesWritten_ = 0;
};

} // namespace board
