/*
 * Plays the board's side of the protocol: receive splits a write into frames and runs them against
 * the cartridge, while readReply and readWindow serve the two files a host reads back. Answers to
 * commands wait in replyFile_, but window reads go to the cartridge bus at once. A bus must be
 * selected and then initialised before its commands count, and GBA ROM reads start from the
 * address an earlier frame latched. Served transfers are charged a modelled USB cost, and the
 * options can corrupt, shorten or fail them, or make the board vanish.
 */
#include "board.h"

#include "device/frames.h"
#include "device/little_endian.h"
#include "frame_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <thread>

namespace board {

namespace {

void systemEntropy(uint8_t *dst, size_t len) {
    std::random_device device;
    for (size_t i = 0; i < len; ++i)
        dst[i] = static_cast<uint8_t>(device());
}

// One USB transfer's fixed cost (a command round trip) and the payload cost
// per byte at the bulk rate: full speed 1 ms and 1 MB/s, high speed 0.125 ms
// and 30 MB/s. Costs are in picoseconds so the high-speed byte (33.3 ns)
// stays exact enough over megabytes.
struct UsbCost {
    uint64_t roundTripPs;
    uint64_t bytePs;
};

UsbCost usbCost(UsbSpeed speed) {
    switch (speed) {
    case UsbSpeed::Full:
        return {1000000000ull, 1000000ull};
    case UsbSpeed::High:
        return {125000000ull, 33333ull};
    case UsbSpeed::None:
        break;
    }
    // A speed of None costs nothing, so chargeTransfer still counts the transfer but does not
    // sleep.
    return {0, 0};
}

// GBA flash save command cycles, on the 16-bit save bus.
constexpr uint16_t kGbaUnlockA = 0x5555;
constexpr uint16_t kGbaUnlockB = 0x2AAA;

} // namespace

// A null cartridge becomes an EmptySlot, so the command code can call through cartridge_ without a
// check. A firmware string longer than kFirmwareMax is cut off.
Board::Board(std::unique_ptr<Cartridge> cartridge, const std::string &firmware)
    : cartridge_(cartridge ? std::move(cartridge) : std::make_unique<EmptySlot>()),
      entropy_(systemEntropy),
      sleep_([](std::chrono::nanoseconds t) { std::this_thread::sleep_for(t); }) {
    std::copy_n(firmware.begin(), std::min(firmware.size(), kFirmwareMax),
                replyFile_.begin() + kFirmwareOffset);
    // Until a key is handed out the board deciphers with eight zero bytes,
    // the key the program falls back to when its request fails.
    cipher_.setKey(key_.data(), 8);
}

// Hands the old cartridge to the caller. The selected bus, the mode and the write key stay as they
// were, so the host can go on without a new init frame.
std::unique_ptr<Cartridge> Board::swapCartridge(std::unique_ptr<Cartridge> next) {
    std::unique_ptr<Cartridge> out = std::move(cartridge_);
    cartridge_ = next ? std::move(next) : std::make_unique<EmptySlot>();
    // The GBA address counter lives in the cartridge, not on the board: a
    // cartridge just put in has latched nothing.
    gbaRomAddress_ = 0;
    return out;
}

void Board::log(const std::string &line) {
    if (log_)
        log_(line);
}

// Rounds the length up to whole USB transfers, with at least one even for zero bytes. The division
// by 1000 turns picoseconds into nanoseconds: one full-speed transfer of 1024 bytes costs
// (1000000000 + 1024 * 1000000) / 1000 = 2024000 ns.
void Board::chargeTransfer(const char *what, uint64_t offset, size_t len) {
    const uint64_t transfers = std::max<uint64_t>(1, (len + kUsbTransferMax - 1) / kUsbTransferMax);
    const UsbCost cost = usbCost(options_.usb);
    const std::chrono::nanoseconds time((transfers * cost.roundTripPs + len * cost.bytePs) / 1000);
    usb_.bytes += len;
    usb_.roundTrips += transfers;
    usb_.time += time;
    if (options_.logTransfers) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "usb %s offset=0x%llX length=%zu: %llu round trip%s, total %llu", what,
                      static_cast<unsigned long long>(offset), len,
                      static_cast<unsigned long long>(transfers), transfers == 1 ? "" : "s",
                      static_cast<unsigned long long>(usb_.roundTrips));
        log(line);
    }
    if (time.count() > 0)
        sleep_(time);
}

// Round trips can exceed writes plus reads, because one long write or read is charged as several
// transfers.
std::string Board::usbSummary() const {
    char line[200];
    std::snprintf(
        line, sizeof line, "usb: %llu round trips (%llu writes, %llu reads, %llu bytes, %.3f s)",
        static_cast<unsigned long long>(usb_.roundTrips),
        static_cast<unsigned long long>(usb_.writes), static_cast<unsigned long long>(usb_.reads),
        static_cast<unsigned long long>(usb_.bytes),
        std::chrono::duration<double>(usb_.time).count());
    return line;
}

// Returns the number of frames carried out, not bytes: invalid and refused frames are logged and
// left out of the count. The whole write is charged up front, even if the board goes away in the
// middle of it.
size_t Board::receive(const uint8_t *data, size_t len) {
    lastWriteLost_ = false;
    if (gone_) {
        lastWriteLost_ = len > 0;
        return 0;
    }
    ++usb_.writes;
    chargeTransfer("write CMD.CMD", 0, len);
    size_t done = 0;
    size_t at = 0;
    for (; at + kFrameSize <= len; at += kFrameSize) {
        // With disconnectAfter at 3, a write of five frames runs three, then stops here with two
        // lost and lastWriteLost_ set. A write that ends exactly on the third frame leaves the
        // loop instead, and the check at the end marks the board gone with nothing lost.
        if (options_.disconnectAfter >= 0 &&
            frames_ >= static_cast<uint64_t>(options_.disconnectAfter)) {
            gone_ = true;
            lastWriteLost_ = true;
            log("board gone after " + std::to_string(frames_) + " frames; " +
                std::to_string((len - at) / kFrameSize) + " frames of this write lost");
            return done;
        }
        const uint8_t *frame = data + at;
        // Counted before the validity check, so bad frames also use up the disconnectAfter
        // allowance.
        ++frames_;
        if (!frameIsValid(frame)) {
            log(describeFrame(frames_, frame, false,
                              frame[kFrameMarkerOffset] != kFrameMarker ? "bad marker; ignored"
                                                                        : "ignored"));
            continue;
        }
        const std::string refusal = execute(frame);
        log(describeFrame(frames_, frame, true, refusal.empty() ? "" : refusal + "; ignored"));
        if (refusal.empty())
            ++done;
    }
    if (at < len)
        log("partial frame of " + std::to_string(len - at) +
            " bytes at the end of the write; "
            "ignored");
    // The last frame it had time for: from now on the board is not there.
    if (options_.disconnectAfter >= 0 &&
        frames_ >= static_cast<uint64_t>(options_.disconnectAfter)) {
        gone_ = true;
        log("board gone after " + std::to_string(frames_) + " frames");
    }
    return done;
}

// Flips the lowest bit of one payload byte, picked by its zero-based position among the payload
// bytes of all write commands so far; 0x41 would become 0x40. Call it exactly once per payload
// byte, in order, or a different byte is hit. Unlock cycles, bank switches and single bus writes
// do not go through it.
uint8_t Board::dataByte(uint8_t value) {
    if (dataBytesWritten_++ == options_.corruptWrite)
        return static_cast<uint8_t>(value ^ 0x01);
    return value;
}

// Origins holds one entry per byte of dst, or is empty when no flaky cells are active. The bank
// sizes follow the current mode: 1 MiB and 64 KiB for GBA, 16 KiB and 8 KiB otherwise.
void Board::flake(uint8_t *dst, const std::vector<CellOrigin> &origins) {
    const BankSizes sizes =
        mode_ == Mode::Gba ? BankSizes{1u << 20, 0x10000} : BankSizes{0x4000, 0x2000};
    for (const std::string &line : flaky_.corrupt(dst, origins, sizes))
        log(line);
}

// Overwrites the start of the reply file only. Bytes beyond the reply area are dropped, and a
// short reply leaves the tail of the previous one in place.
void Board::reply(const uint8_t *data, size_t len) {
    std::copy_n(data, std::min<size_t>(len, kReplyAreaSize), replyFile_.begin());
}

// Returns an empty string when the frame was carried out, otherwise the reason for refusing it,
// which receive logs.
std::string Board::execute(const uint8_t *frame) {
    const uint8_t group = frame[kFrameGroupOffset];
    const uint8_t code = frame[kFrameCodeOffset];
    switch (group) {
    case GroupBoard:
        switch (code) {
        case CmdSelectGb:
            // Selecting a bus drops the mode to Idle, even if that bus was already running, so an
            // init frame has to follow before its commands or window reads work again.
            selected_ = Mode::Gb;
            mode_ = Mode::Idle;
            return "";
        case CmdSelectGba:
            selected_ = Mode::Gba;
            mode_ = Mode::Idle;
            return "";
        case CmdGetWriteKey:
            // Every request makes a new key, so flash frames enciphered under the previous one no
            // longer decipher correctly. The cipher is keyed with the first 8 bytes; the reply
            // carries all of key_.
            entropy_(key_.data(), key_.size());
            cipher_.setKey(key_.data(), 8);
            reply(key_.data(), key_.size());
            return "";
        }
        return "unknown command";
    case GroupGb:
        if (code == CmdGbInit) {
            if (selected_ != Mode::Gb)
                return "GB bus not selected";
            mode_ = Mode::Gb;
            return "";
        }
        if (mode_ != Mode::Gb)
            return "not in GB mode";
        return executeGb(frame);
    case GroupGba:
        if (code == CmdGbaInit) {
            if (selected_ != Mode::Gba)
                return "GBA bus not selected";
            mode_ = Mode::Gba;
            return "";
        }
        if (mode_ != Mode::Gba)
            return "not in GBA mode";
        return executeGba(frame);
    }
    return "unknown group";
}

std::string Board::executeGb(const uint8_t *frame) {
    const uint8_t code = frame[kFrameCodeOffset];
    const uint16_t address = static_cast<uint16_t>(le16(frame + kGbAddressOffset));
    const uint32_t length = le16(frame + kGbLengthOffset);
    switch (code) {
    case CmdGbBusWrite:
        cartridge_->gbWrite(address, frame[kGbValueOffset]);
        return "";
    case CmdGbRamWrite:
        if (length < 1 || length > kGbChunk)
            return "length outside 1..480";
        // Addresses wrap at 16 bits: the byte after 0xFFFF goes to 0x0000.
        for (uint32_t i = 0; i < length; ++i)
            cartridge_->gbWrite(static_cast<uint16_t>(address + i),
                                dataByte(frame[kGbDataOffset + i]));
        return "";
    case CmdGbFlashWrite:
        return gbFlashWrite(frame, false);
    case CmdGbFlashWriteAlt:
        return gbFlashWrite(frame, true);
    }
    return "unknown command";
}

// The two flash write commands differ only in the addresses of the program
// sequence the board puts on the bus for every byte: CmdGbFlashWrite uses
// 0x555/0x2AA (a byte-wide chip), CmdGbFlashWriteAlt 0xAAA/0x555 (a word-wide
// chip in byte mode, whose word addresses double on the byte bus).
std::string Board::gbFlashWrite(const uint8_t *frame, bool wideChip) {
    const uint16_t address = static_cast<uint16_t>(le16(frame + kGbAddressOffset));
    const uint32_t length = le16(frame + kGbLengthOffset);
    if (length < 1 || length > kGbChunk)
        return "length outside 1..480";
    // The copy always takes the full 488 bytes, so the cipher has a whole block to work on. For a
    // 3-byte chunk, 8 bytes are deciphered, the first 3 are programmed and the rest are dropped.
    // Bytes after the head travel in the clear.
    uint8_t data[kGbChunk + 8];
    std::copy_n(frame + kGbDataOffset, kGbChunk + 8, data);
    // The head is one cipher block even when the chunk is shorter: the
    // sender enciphered the 8 bytes that start the chunk.
    cipher_.decipher(data);
    const uint16_t unlockA = wideChip ? 0xAAA : 0x555;
    const uint16_t unlockB = wideChip ? 0x555 : 0x2AA;
    // Each byte needs its own program sequence. With the narrow addresses and a chunk at 0x4000,
    // the second byte gives 0x555=0xAA, 0x2AA=0x55, 0x555=0xA0, then the data at 0x4001.
    for (uint32_t i = 0; i < length; ++i) {
        cartridge_->gbWrite(unlockA, 0xAA);
        cartridge_->gbWrite(unlockB, 0x55);
        cartridge_->gbWrite(unlockA, 0xA0);
        cartridge_->gbWrite(static_cast<uint16_t>(address + i), dataByte(data[i]));
    }
    return "";
}

// The save bus has 16 address bits, so a 128 KiB chip is reached as two 64 KiB banks. This sends
// the switch command, then the bank number to address 0.
void Board::gbaFlashBank(uint32_t bank) {
    cartridge_->gbaSaveBusWrite(kGbaUnlockA, 0xAA);
    cartridge_->gbaSaveBusWrite(kGbaUnlockB, 0x55);
    cartridge_->gbaSaveBusWrite(kGbaUnlockA, 0xB0);
    cartridge_->gbaSaveBusWrite(0x0000, static_cast<uint8_t>(bank));
}

std::string Board::executeGba(const uint8_t *frame) {
    const uint8_t code = frame[kFrameCodeOffset];
    // The address field is read as 16, 24 or 32 bits, depending on the command.
    const uint8_t *field = frame + kGbaAddressOffset;
    const uint32_t length = le16(frame + kGbaLengthOffset);
    const uint8_t *data = frame + kGbaDataOffset;
    uint8_t buffer[kGbaReadChunk];

    switch (code) {
    // The latched address counts 16-bit words, and readWindow doubles it: 0x80000 starts at byte
    // 0x100000. Reading does not advance it; the file offset is added on top.
    case CmdGbaRomAddress:
        gbaRomAddress_ = le24(field);
        return "";

    // The board does not poll the chip afterwards: the frame is done once the six cycles are on
    // the bus.
    case CmdGbaSaveErase: {
        static const uint16_t addresses[6] = {kGbaUnlockA, kGbaUnlockB, kGbaUnlockA,
                                              kGbaUnlockA, kGbaUnlockB, kGbaUnlockA};
        static const uint8_t values[6] = {0xAA, 0x55, 0x80, 0xAA, 0x55, 0x10};
        for (int i = 0; i < 6; ++i)
            cartridge_->gbaSaveBusWrite(addresses[i], values[i]);
        return "";
    }

    case CmdGbaSramRead:
    case CmdGbaFlash64Read:
    case CmdGbaFlash128Read: {
        if (length < 1 || length > kGbaReadChunk)
            return "length outside 1..4096";
        const uint32_t address = le24(field);
        // No bank equals ~0u, so a 128 KiB read selects its bank on the first byte, then again
        // when bit 16 changes. Four bytes from 0xFFFE read 0xFFFE and 0xFFFF in bank 0, switch,
        // then read 0x0000 and 0x0001 in bank 1. The last bank stays selected.
        uint32_t bank = ~0u;
        std::vector<CellOrigin> origins;
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t at = address + i;
            if (code == CmdGbaFlash128Read && ((at >> 16) & 1) != bank) {
                bank = (at >> 16) & 1;
                gbaFlashBank(bank);
            }
            buffer[i] = cartridge_->gbaSaveBusRead(static_cast<uint16_t>(at));
            // Asked for right after the read, while the byte's bank is still selected.
            if (flaky_.active())
                origins.push_back(cartridge_->gbaSaveOrigin(static_cast<uint16_t>(at)));
        }
        // Applied before the reply is stored, so reading the reply file again gives the same bytes
        // until another command replaces them.
        flake(buffer, origins);
        reply(buffer, length);
        return "";
    }

    case CmdGbaSramWrite:
    case CmdGbaFlash64Write:
    case CmdGbaFlash128Write: {
        if (length < 1 || length > kGbaChunk)
            return "length outside 1..256";
        // Only the 128 KiB command uses address bits above 15; the other two stay within 64 KiB.
        const uint32_t address = code == CmdGbaFlash128Write ? le24(field) : le16(field);
        uint32_t bank = ~0u;
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t at = address + i;
            // SRAM takes the byte directly, while flash needs the three unlock cycles before every
            // byte.
            if (code == CmdGbaSramWrite) {
                cartridge_->gbaSaveBusWrite(static_cast<uint16_t>(at), dataByte(data[i]));
                continue;
            }
            if (code == CmdGbaFlash128Write && ((at >> 16) & 1) != bank) {
                bank = (at >> 16) & 1;
                gbaFlashBank(bank);
            }
            cartridge_->gbaSaveBusWrite(kGbaUnlockA, 0xAA);
            cartridge_->gbaSaveBusWrite(kGbaUnlockB, 0x55);
            cartridge_->gbaSaveBusWrite(kGbaUnlockA, 0xA0);
            cartridge_->gbaSaveBusWrite(static_cast<uint16_t>(at), dataByte(data[i]));
        }
        return "";
    }

    case CmdGbaEeprom4kRead:
    case CmdGbaEeprom64kRead: {
        if (length < 1 || length > kReplyAreaSize)
            return "length outside 1..32768";
        std::vector<uint8_t> bytes(length);
        const int addressBits = code == CmdGbaEeprom4kRead ? 6 : 14;
        cartridge_->gbaEepromRead(addressBits, le16(field), bytes.data(), length);
        std::vector<CellOrigin> origins;
        // The loop ends at once when no flaky cells are active, leaving origins empty.
        for (uint32_t i = 0; i < length && flaky_.active(); ++i)
            origins.push_back(cartridge_->gbaEepromOrigin(addressBits, le16(field) + i));
        flake(bytes.data(), origins);
        reply(bytes.data(), length);
        return "";
    }

    case CmdGbaEeprom4kWrite:
    case CmdGbaEeprom64kWrite: {
        // The length field is not used here: a full 256 bytes are written, and all of them count
        // in dataByte.
        uint8_t bytes[kGbaChunk];
        for (size_t i = 0; i < kGbaChunk; ++i)
            bytes[i] = dataByte(data[i]);
        // The small EEPROM's frames carry the whole 32-bit field: 0 or 256.
        if (code == CmdGbaEeprom4kWrite)
            cartridge_->gbaEepromWrite(6, le32(field), bytes, kGbaChunk);
        else
            cartridge_->gbaEepromWrite(14, le16(field), bytes, kGbaChunk);
        return "";
    }
    }
    return "unknown command";
}

// Gate shared by both file reads. Returns 0 to go on or -EIO to fail, and may halve len in place,
// so callers must use the changed value. Refused reads are neither charged nor counted in usb_.
int64_t Board::admitRead(const char *file, uint64_t offset, size_t &len) {
    if (gone_)
        return -EIO;
    // With failReadAfter at 2, two reads are served and the third fails and is logged as read 3;
    // later ones fail silently.
    if (options_.failReadAfter >= 0 && readsServed_ >= options_.failReadAfter) {
        // Said once: a poll loop against a failing board would fill the log.
        if (readsServed_++ == options_.failReadAfter)
            log("read " + std::to_string(readsServed_) + " fails, and every read after it");
        return -EIO;
    }
    ++readsServed_;
    ++usb_.reads;
    if (options_.shortRead)
        len /= 2;
    chargeTransfer(file, offset, len);
    return 0;
}

// Returns the bytes copied, 0 at or past the end of the file, or a negative errno value. It works
// in every mode, so the firmware string can be read before any bus is selected.
int64_t Board::readReply(uint64_t offset, uint8_t *dst, size_t len) {
    if (const int64_t refusal = admitRead("read V-DRIVER.DMP", offset, len))
        return refusal;
    if (offset >= kReplyFileSize)
        return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(len, kReplyFileSize - offset));
    std::copy_n(replyFile_.begin() + offset, n, dst);
    return static_cast<int64_t>(n);
}

int64_t Board::readWindow(uint64_t offset, uint8_t *dst, size_t len) {
    if (const int64_t refusal = admitRead("read DUMP.ROM", offset, len))
        return refusal;
    if (offset >= kWindowFileSize)
        return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(len, kWindowFileSize - offset));
    // Computed in 64 bits, then wrapped at 32 MiB: a latched 0xFFFFFF with offset 4 gives
    // 0x2000002, which wraps to byte 2.
    const uint32_t gbaStart =
        static_cast<uint32_t>((uint64_t{gbaRomAddress_} * 2 + offset) % (32u << 20));
    switch (mode_) {
    case Mode::Gb:
        // A 16-bit bus: reads past 0xFFFF wrap round to 0x0000.
        for (size_t i = 0; i < n; ++i)
            dst[i] = cartridge_->gbRead(static_cast<uint16_t>(offset + i));
        break;
    case Mode::Gba:
        cartridge_->gbaReadRom(gbaStart, dst, n);
        break;
    case Mode::Idle:
        // With no bus initialised, the window reads as 0xFF.
        std::fill_n(dst, n, 0xFF);
        break;
    }
    // Idle is left out because its bytes come from no cartridge cell.
    if (flaky_.active() && mode_ != Mode::Idle) {
        std::vector<CellOrigin> origins(n);
        for (size_t i = 0; i < n; ++i)
            origins[i] =
                mode_ == Mode::Gb
                    ? cartridge_->gbOrigin(static_cast<uint16_t>(offset + i))
                    : cartridge_->gbaRomOrigin(static_cast<uint32_t>((gbaStart + i) % (32u << 20)));
        flake(dst, origins);
    }
    return static_cast<int64_t>(n);
}

} // namespace board
