// The requests the program makes outside the mapper scripts: each one's
// writes in order, and where a failed write ends it.
#include "recording_platform.h"

#include "byte_pattern.h"
#include "device/bus_access.h"
#include "device/cart_queries.h"
#include "device/device_link.h"
#include "device/frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::Bytes;
using testsupport::pattern;

// Runs the cartridge queries against a recording platform that serves files from memory and logs
// writes and reads in order. SetUp plants a reply with a firmware text so that discovery finds a
// board on E; enter() then fills the slots through a real mode entry and wipes its traces. Each
// test compares the frames and events that follow with frames built by hand, some with a chosen
// write made to fail.
class CartQueries : public ::testing::Test {
protected:
    void SetUp() override {
        Bytes reply = pattern(0x10000);
        // The text has 15 characters; copying 16 takes its terminating zero too, so the pattern
        // bytes behind it do not run on as part of the text.
        std::memcpy(reply.data() + kFirmwareOffset, "KDX_PCB02_FW303", 16);
        board_.files["E:\\V-DRIVER.DMP"] = reply;
        board_.files["E:\\DUMP.ROM"] = pattern(0x10000);
        ASSERT_EQ(findDevice(0), 1);
        busAccess() = BusAccessTable{};
        // Discovery leaves events of its own, and a test that enters no mode expects the log to be
        // empty.
        board_.events.clear();
    }
    void TearDown() override { deviceLink() = DeviceLink{}; }

    // Enters a mode, then forgets what that sent.
    void enter(int (*mode)()) {
        // A failed assertion here leaves this helper only; the calling test goes on.
        ASSERT_EQ(mode(), 512);
        board_.events.clear();
        board_.writes.clear();
        // failWrite is a zero-based index into these attempts, so counting restarts at the test's
        // own first write.
        board_.writeAttempts = 0;
    }

    RecordingPlatform board_;
};

// One GB bus-write frame: address at 3-4, value at 5.
Bytes busWrite(uint16_t address, uint8_t value) {
    Bytes frame(kFrameSize, 0);
    frame[kFrameGroupOffset] = GroupGb;
    frame[kFrameCodeOffset] = CmdGbBusWrite;
    // The address goes low byte first: 0x2AAA would be stored as 0xAA, then 0x2A.
    frame[kGbAddressOffset] = static_cast<uint8_t>(address);
    frame[kGbAddressOffset + 1] = static_cast<uint8_t>(address >> 8);
    frame[kGbValueOffset] = value;
    stampFrame(frame.data());
    return frame;
}

// One GBA SRAM write frame of a single byte.
Bytes saveByteWrite(uint16_t address, uint8_t value) {
    Bytes frame(kFrameSize, 0);
    frame[kFrameGroupOffset] = GroupGba;
    frame[kFrameCodeOffset] = CmdGbaSramWrite;
    frame[kGbaAddressOffset] = static_cast<uint8_t>(address);
    frame[kGbaAddressOffset + 1] = static_cast<uint8_t>(address >> 8);
    frame[kGbaLengthOffset] = 1;
    frame[kGbaDataOffset] = value;
    stampFrame(frame.data());
    return frame;
}

TEST_F(CartQueries, FlashChipQueryAsksReadsAndSendsTheChipBack) {
    enter(enterGbMode);
    uint8_t answer[128] = {};
    EXPECT_EQ(queryGbFlashChip(0xAA, answer, sizeof answer), 128);
    EXPECT_EQ(board_.events, (std::vector<std::string>{"write", "read DUMP.ROM", "write"}));
    EXPECT_EQ(board_.writes, (std::vector<Bytes>{busWrite(0xAA, 0x98), busWrite(0, 0xF0)}));
    // The pattern is rebuilt rather than kept: the answer must be the first 128 bytes of DUMP.ROM.
    const Bytes window = pattern(0x10000);
    EXPECT_EQ(Bytes(answer, answer + 128), Bytes(window.begin(), window.begin() + 128));

    // A query the board did not take: nothing is read, and there is no mode
    // to leave.
    board_.events.clear();
    // Makes the very next write fail: the query above made two attempts, 0 and 1, so this sets 2.
    board_.failWrite = board_.writeAttempts;
    EXPECT_EQ(queryGbFlashChip(0x55, answer, sizeof answer), 0);
    EXPECT_EQ(board_.events, (std::vector<std::string>{"fail"}));
}

TEST_F(CartQueries, FlashIdSequencesStopAtTheFirstFailedWrite) {
    enter(enterGbaMode);
    uint8_t id[2] = {};
    EXPECT_EQ(readGbaFlashId(id), 1);
    // Then the save read's own command, and its answer.
    ASSERT_EQ(board_.writes.size(), 4u);
    EXPECT_EQ(std::vector<Bytes>(board_.writes.begin(), board_.writes.begin() + 3),
              (std::vector<Bytes>{saveByteWrite(0x5555, 0xAA), saveByteWrite(0x2AAA, 0x55),
                                  saveByteWrite(0x5555, 0x90)}));
    EXPECT_EQ(board_.writes[3][kFrameCodeOffset], CmdGbaSramRead);
    EXPECT_EQ(board_.events.back(), "read V-DRIVER.DMP");
    board_.writes.clear();
    EXPECT_EQ(leaveGbaFlashId(id), 1);
    ASSERT_EQ(board_.writes.size(), 4u);
    EXPECT_EQ(board_.writes[2], saveByteWrite(0x5555, 0xF0));

    const std::function<int()> sequences[] = {[&] { return readGbaFlashId(id); },
                                              [&] { return leaveGbaFlashId(id); }};
    for (const auto &sequence : sequences) {
        for (int failing = 0; failing < 3; ++failing) {
            SCOPED_TRACE(failing);
            // Both sequences share one board, so the count must return to 0 before each run. With
            // failing at 1, the first write passes, the second fails, and exactly two attempts are
            // counted.
            board_.writeAttempts = 0;
            board_.failWrite = failing;
            board_.events.clear();
            EXPECT_EQ(sequence(), 0);
            EXPECT_EQ(board_.writeAttempts, failing + 1);
            EXPECT_EQ(board_.events.back(), "fail") << "nothing after the failed write";
        }
    }
}

TEST_F(CartQueries, ReadsThroughASlotNeedTheirModeEntered) {
    uint8_t block[16] = {};
    uint8_t byte = 0;
    // The slots are still empty after SetUp, so each read must return 0 before it touches the
    // board.
    EXPECT_EQ(readCartridgeStart(false, block, sizeof block), 0);
    EXPECT_EQ(readCartridgeStart(true, block, sizeof block), 0);
    EXPECT_EQ(readGbaRomAt(0, block, sizeof block), 0);
    EXPECT_EQ(readGbBusByte(0x0147, byte), 0);
    EXPECT_TRUE(board_.events.empty()) << "nothing sent or read without a mode";

    enter(enterGbMode);
    EXPECT_EQ(readGbBusByte(0x0147, byte), 1);
    // The bus address is used directly as the offset into DUMP.ROM.
    EXPECT_EQ(byte, pattern(0x10000)[0x0147]);
    EXPECT_EQ(readCartridgeStart(false, block, sizeof block), 16);
    EXPECT_TRUE(board_.writes.empty()) << "GB reads send no frame";
}

} // namespace
