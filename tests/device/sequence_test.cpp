// Request sequences, one command-file write at a time, and what a routine
// does when one write in the middle fails.
#include "recording_platform.h"

#include "byte_pattern.h"
#include "device/device_link.h"
#include "device/frames.h"
#include "device/little_endian.h"
#include "device/transfers.h"
#include "device/write_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using testsupport::pattern;

// Reads a little-endian field of width bytes: 40 01 at the given place with width 2 gives 0x140.
uint32_t le(const Bytes &frame, size_t at, size_t width) {
    return static_cast<uint32_t>(getLe(frame.data() + at, static_cast<int>(width)));
}

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        Bytes reply = pattern(0x10000);
        // Sixteen bytes are the 15 characters and their terminator, so the block reads back as a C
        // string.
        std::memcpy(reply.data() + kFirmwareOffset, "KDX_PCB02_FW303", 16);
        board_.files["E:\\V-DRIVER.DMP"] = reply;
        ASSERT_EQ(findDevice(0), 1);
        // Discovery has already read the reply file. Its events must go, because the tests index
        // events from their own first command.
        board_.events.clear();
    }
    void TearDown() override { deviceLink() = DeviceLink{}; }
    RecordingPlatform &board() { return board_; }
    RecordingPlatform board_;
};

// Each 512-byte block travels as two frames of 256 data bytes. The cases pin down the address each
// frame carries and the zero fill behind a partial block.
TEST_F(Sequences, EepromWritesSendEachHalfBlockAsAWriteOfItsOwn) {
    const Bytes src = pattern(8192);
    struct Case {
        const char *name;
        int (*routine)(uint32_t, const uint8_t *, uint32_t);
        uint32_t address, len;
        int result;
        uint8_t code;
        std::vector<uint32_t> addresses; // one per write, in order
        size_t addressWidth;
    };
    const Case cases[] = {
        {"4K, address ignored",
         writeGbaEeprom4k,
         0x0300,
         512,
         512,
         CmdGbaEeprom4kWrite,
         {0, 256},
         4},
        {"64K, one block at 0x40",
         writeGbaEeprom64k,
         0x40,
         512,
         512,
         CmdGbaEeprom64kWrite,
         {0x40, 0x140},
         2},
        {"64K, a partial last block is padded",
         writeGbaEeprom64k,
         0,
         600,
         600,
         CmdGbaEeprom64kWrite,
         {0, 256, 512, 768},
         2},
    };
    for (const Case &c : cases) {
        // The recorder keeps adding to writes, so each case starts from an empty list for its
        // indexes to fit.
        board().writes.clear();
        EXPECT_EQ(c.routine(c.address, src.data(), c.len), c.result) << c.name;
        ASSERT_EQ(board().writes.size(), c.addresses.size()) << c.name;
        for (size_t k = 0; k < c.addresses.size(); ++k) {
            const Bytes &frame = board().writes[k];
            ASSERT_EQ(frame.size(), kFrameSize) << c.name << ", write " << k;
            EXPECT_TRUE(frameIsValid(frame.data()));
            EXPECT_EQ(frame[1], GroupGba);
            EXPECT_EQ(frame[2], c.code);
            EXPECT_EQ(le(frame, 4, 4), c.addresses[k]) << c.name << ", write " << k;
            EXPECT_EQ(le(frame, 8, 2), 0u) << "the length field stays zero";
            const size_t from = 256 * k;
            // In the 600-byte case write 2 holds 600 - 512 = 88 bytes of source. Write 3 starts at
            // 768, past the end, so it holds none and must be all padding.
            const size_t have = from < c.len ? std::min<size_t>(256, c.len - from) : 0;
            EXPECT_TRUE(std::equal(frame.begin() + 12, frame.begin() + 12 + static_cast<long>(have),
                                   src.begin() + static_cast<long>(from)))
                << c.name << ", write " << k;
            // The zero check stops at byte 510; the frame's last two bytes are left to
            // frameIsValid above.
            EXPECT_TRUE(std::all_of(frame.begin() + 12 + static_cast<long>(have),
                                    frame.begin() + 510, [](uint8_t b) { return b == 0; }))
                << c.name << ", write " << k;
        }
    }
    board().writes.clear();
    EXPECT_EQ(writeGbaEeprom64k(0, src.data(), 8192), 8192);
    ASSERT_EQ(board().writes.size(), 32u);
    // 8192 / 256 gives 32 frames, the last at 31 * 256 = 0x1F00, which still fits the two bytes
    // read here.
    for (size_t k = 0; k < 32; ++k) {
        EXPECT_EQ(le(board().writes[k], 4, 2), 256 * k);
    }
}

TEST_F(Sequences, ChunkedSaveReadsAlternateCommandAndReply) {
    Bytes dst(131072);
    ASSERT_EQ(readGbaFlash128k(0, dst.data(), 131072), 131072);
    ASSERT_EQ(board().writes.size(), 32u);
    // 131072 bytes are 32 chunks of 4096. The recorder logs one event per file closed after
    // writing or opened for reading, so command k is event 2k and its reply 2k + 1.
    for (size_t k = 0; k < 32; ++k) {
        const Bytes &frame = board().writes[k];
        EXPECT_EQ(frame[2], CmdGbaFlash128Read);
        EXPECT_EQ(le(frame, 4, 4), 4096 * k) << "chunk " << k;
        EXPECT_EQ(le(frame, 8, 2), 4096u);
        EXPECT_EQ(board().events[2 * k], "write");
        EXPECT_EQ(board().events[2 * k + 1], "read V-DRIVER.DMP");
    }
    // Chunk 16 starts at 16 * 4096 = 0x10000. The address is little-endian from byte 4, so that
    // bit falls in byte 6.
    EXPECT_EQ(board().writes[16][6], 0x01) << "the 17th command reads the second bank";

    board().writes.clear();
    // 10000 bytes split into 4096, 4096 and 1808. The last command therefore asks for 1808 bytes
    // at 0x2100, not for a full chunk.
    ASSERT_EQ(readGbaSram(0x100, dst.data(), 10000), 10000);
    ASSERT_EQ(board().writes.size(), 3u);
    EXPECT_EQ(le(board().writes[2], 4, 4), 0x100u + 8192);
    EXPECT_EQ(le(board().writes[2], 8, 2), 10000u - 8192);
}

// Mended faults: a write that fails in the middle of a request ends it
// with 0, and nothing after it is sent.
TEST_F(Sequences, AFailedWriteInTheMiddleEndsTheRequest) {
    const Bytes src = pattern(8192);
    Bytes dst(16384);
    struct Case {
        const char *name;
        std::function<int()> call;
        int failWrite;
        size_t attempts; // writes tried, the failed one included
    };
    // failWrite counts from 0, so in each row attempts is failWrite + 1. A higher count would mean
    // the routine went on sending after the failure.
    const Case cases[] = {
        {"EEPROM 4K, first half", [&] { return writeGbaEeprom4k(0, src.data(), 512); }, 0, 1},
        {"EEPROM 4K, second half", [&] { return writeGbaEeprom4k(0, src.data(), 512); }, 1, 2},
        {"EEPROM 64K, fifth frame", [&] { return writeGbaEeprom64k(0, src.data(), 8192); }, 4, 5},
        {"SRAM read, second chunk", [&] { return readGbaSram(0, dst.data(), 12288); }, 1, 2},
        {"flash 64K read, first chunk", [&] { return readGbaFlash64k(0, dst.data(), 8192); }, 0, 1},
        {"flash 128K read, fourth chunk", [&] { return readGbaFlash128k(0, dst.data(), 16384); }, 3,
         4},
        {"EEPROM 64K read", [&] { return readGbaEeprom64k(0, dst.data(), 8192); }, 0, 1},
        {"GBA ROM address", [&] { return readGbaRom(0x100000, dst.data(), 4096); }, 0, 1},
    };
    for (const Case &c : cases) {
        // The recorder compares failWrite with a running count, so the count restarts for each
        // case.
        board().writeAttempts = 0;
        board().failWrite = c.failWrite;
        board().events.clear();
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(static_cast<size_t>(board().writeAttempts), c.attempts) << c.name;
        // A reply read after the failed command would log a "read" event behind "fail".
        EXPECT_EQ(board().events.back(), "fail") << c.name << ": nothing read after the failure";
    }
}

// A command file written only in part carries a truncated frame: that is
// a command not given, not a byte count to pass on as success.
TEST_F(Sequences, AShortCommandWriteIsAFailure) {
    const Bytes src = pattern(512);
    // The platform's writeFile now returns true but counts one byte less, 511 of 512 for a single
    // frame. The routines can notice this only by comparing the count.
    board().shortWrites = true;
    uint8_t frame[kFrameSize] = {};
    frame[kFrameGroupOffset] = GroupBoard;
    frame[kFrameCodeOffset] = CmdSelectGb;
    EXPECT_EQ(sendFrames(frame, kFrameSize), 0);
    EXPECT_EQ(writeGbRam(0xA000, src.data(), 480), 0);
    EXPECT_EQ(writeGbaSram(0, src.data(), 512), 0);
}

} // namespace

namespace {

// Copies one frame out of a multi-frame write. The file must hold at least index + 1 whole frames,
// since nothing is checked here.
Bytes frameAt(const Bytes &file, size_t index) {
    const auto start = file.begin() + static_cast<std::ptrdiff_t>(index * kFrameSize);
    return Bytes(start, start + kFrameSize);
}

// Builds the frame expected for one bus write: address low byte first, then the value, so 0x2000
// with 0x05 gives 00 20 05 from byte 3. stampFrame comes last so that it works on the finished
// fields.
Bytes busWriteFrame(uint32_t address, uint8_t value) {
    Bytes frame(kFrameSize, 0);
    frame[kFrameGroupOffset] = GroupGb;
    frame[kFrameCodeOffset] = CmdGbBusWrite;
    frame[3] = static_cast<uint8_t>(address & 0xFF);
    frame[4] = static_cast<uint8_t>(address >> 8);
    frame[5] = value;
    stampFrame(frame.data());
    return frame;
}

} // namespace

// While bus writes are held, a bank select rides in the program request's
// write, in front of it; a read sends what waits first; releasing sends the
// rest; a failed shared write fails the request.
TEST_F(Sequences, HeldBusWritesTravelWithTheNextCommandInOrder) {
    const Bytes bank = pattern(16384, 7);
    // The bus read further down is served from this file; without it the open would fail and the
    // read could not return its byte.
    board().files["E:\\DUMP.ROM"] = pattern(0x8000, 2);
    setWriteKey(reinterpret_cast<const uint8_t *>("0123456789abcdef"));
    const uint32_t selects[2] = {0x2000, 0x3000};
    const uint32_t values[2] = {0x05, 0x00};

    holdBusWrites();
    ASSERT_TRUE(busWritesHeld());
    EXPECT_EQ(writeGbBytes(selects, values, 2), 2 * 512) << "queued counts as taken";
    EXPECT_TRUE(board().writes.empty());
    const uint32_t one[1] = {0x2000};
    const uint32_t six[1] = {0x06};
    // A second select of 0x2000 joins the queue. It must not replace the first one, as frames 0
    // and 2 below show.
    EXPECT_EQ(writeGbBytes(one, six, 1), 512);
    EXPECT_EQ(writeGbFlash(0x4000, bank.data(), 16384), 35 * 512) << "the caller's frames only";
    ASSERT_EQ(board().writes.size(), 1u) << "selects and program frames: one write";
    const Bytes &shared = board().writes[0];
    // Three held frames and 35 program frames make 38 in the file, while the request reports only
    // its own 35. Index 37 below is thus the last frame.
    ASSERT_EQ(shared.size(), (3 + 35) * kFrameSize);
    EXPECT_EQ(frameAt(shared, 0), busWriteFrame(0x2000, 0x05));
    EXPECT_EQ(frameAt(shared, 1), busWriteFrame(0x3000, 0x00));
    EXPECT_EQ(frameAt(shared, 2), busWriteFrame(0x2000, 0x06));
    EXPECT_EQ(shared[3 * kFrameSize + kFrameCodeOffset], CmdGbFlashWrite);
    EXPECT_TRUE(frameIsValid(shared.data() + 37 * kFrameSize));

    // Cleared so that the two events expected below are the flushed select and the opening of the
    // dump file, in that order.
    board().events.clear();
    EXPECT_EQ(writeGbBytes(one, six, 1), 512);
    uint8_t probe[1] = {};
    EXPECT_EQ(readGbBus(0, probe, 1), 1);
    ASSERT_EQ(board().events.size(), 2u);
    EXPECT_EQ(board().events[0], "write") << "the select reaches the board before the read";
    EXPECT_EQ(board().writes.back(), busWriteFrame(0x2000, 0x06));

    EXPECT_EQ(writeGbBytes(one, six, 1), 512);
    // Taken while one select is still held, so the count excludes it. Release adds one write, the
    // second release none, and the direct write after that one more, which gives before + 2.
    const size_t before = board().writes.size();
    EXPECT_EQ(releaseBusWrites(), 1);
    EXPECT_FALSE(busWritesHeld());
    ASSERT_EQ(board().writes.size(), before + 1) << "what still waits goes out at release";
    EXPECT_EQ(releaseBusWrites(), 1) << "nothing waits: nothing to send, nothing failed";
    EXPECT_EQ(board().writes.size(), before + 1);
    EXPECT_EQ(writeGbBytes(one, six, 1), 512);
    EXPECT_EQ(board().writes.size(), before + 2) << "no longer held: written at once";

    holdBusWrites();
    EXPECT_EQ(writeGbBytes(one, six, 1), 512);
    // writeAttempts is the index the next create will get. The select just above was only queued
    // and used up no attempt, so the failure hits the write shared with the program request.
    board().failWrite = board().writeAttempts;
    EXPECT_EQ(writeGbFlash(0x4000, bank.data(), 16384), 0);
    // The queue is emptied even though its write failed. Release then has nothing to send and
    // reports success, and the stale select cannot reach the board later, ahead of some other
    // command.
    EXPECT_EQ(releaseBusWrites(), 1) << "the failed write took the held frames with it";
    EXPECT_EQ(board().writes.size(), before + 2);
}
