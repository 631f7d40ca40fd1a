// The frame check and the one-write send.
#include "board_dir.h"

#include "device/frames.h"

#include <cstring>

// Pins down the frame check byte for byte, then the sending of frames through a temporary drive.
// The checksum is tested alone first, then as stampFrame places it in a frame and frameIsValid
// verifies it, and last on frames read back from the command file. The expected values are
// literals, so a change to the checksum or to the frame layout shows up here.
TEST(Crc16Xmodem, MatchesTheCatalogueCheckValue) {
    const char *text = "123456789";
    EXPECT_EQ(crc16Xmodem(reinterpret_cast<const uint8_t *>(text), 9), 0x31C3);
    // Continuing from a partial result is the same as one pass.
    const uint16_t head = crc16Xmodem(reinterpret_cast<const uint8_t *>(text), 4);
    // Passing the result for "1234" as the start value and adding "56789" must give the value of
    // the whole text.
    EXPECT_EQ(crc16Xmodem(reinterpret_cast<const uint8_t *>(text) + 4, 5, head), 0x31C3);
    const uint8_t marker = kFrameMarker;
    EXPECT_EQ(crc16Xmodem(&marker, 1), 0xFBBF);
}

TEST(StampFrame, CarriesTheBoardsCheckBytes) {
    struct Case {
        const char *name;
        std::vector<std::pair<size_t, uint8_t>> fields;
        uint8_t high, low;
    };
    // Multi-byte parameters are low byte first: the read length 4096 is 0x00 at offset 8 and 0x10
    // at offset 9.
    const Case cases[] = {
        {"select GB", {{1, 0xF0}, {2, 0x02}}, 0x8A, 0x5F},
        {"select GBA", {{1, 0xF0}, {2, 0x03}}, 0x27, 0x5C},
        {"get write key", {{1, 0xF0}, {2, 0x04}}, 0x54, 0x36},
        {"GB init", {{1, 0x02}, {2, 0x01}}, 0x69, 0x47},
        {"GBA init", {{1, 0x03}, {2, 0x01}}, 0x0E, 0x00},
        {"GBA save erase", {{1, 0x03}, {2, 0x07}}, 0xD0, 0x69},
        {"GB bus write 0x98 to 0x00AA",
         {{1, 0x02}, {2, 0x0D}, {3, 0xAA}, {4, 0x00}, {5, 0x98}},
         0x4E,
         0x91},
        {"SRAM read of 4096 at 0", {{1, 0x03}, {2, 0x11}, {8, 0x00}, {9, 0x10}}, 0x94, 0xA0},
    };
    for (const Case &c : cases) {
        uint8_t frame[kFrameSize] = {};
        for (const auto &[offset, value] : c.fields) {
            frame[offset] = value;
        }
        stampFrame(frame);
        EXPECT_EQ(frame[0], 0x5A) << c.name;
        // The check bytes go the other way round, high byte first.
        EXPECT_EQ(frame[510], c.high) << c.name;
        EXPECT_EQ(frame[511], c.low) << c.name;
        EXPECT_TRUE(frameIsValid(frame)) << c.name;
        frame[200] ^= 1;
        EXPECT_FALSE(frameIsValid(frame)) << c.name << ": a changed parameter byte";
        // Flipping the same bit again restores the valid frame, so the marker is the one thing
        // wrong in the next check.
        frame[200] ^= 1;
        frame[0] = 0x5B;
        EXPECT_FALSE(frameIsValid(frame)) << c.name << ": a wrong marker";
    }
}

class SendFrames : public BoardDir {};

TEST_F(SendFrames, WritesAllFramesInOneFileEachStamped) {
    Bytes buffer(3 * kFrameSize, 0);
    for (size_t k = 0; k < 3; ++k) {
        buffer[k * kFrameSize + kFrameGroupOffset] = GroupGba;
        // A different code in each frame makes a swapped or repeated frame visible.
        buffer[k * kFrameSize + kFrameCodeOffset] = static_cast<uint8_t>(CmdGbaSramWrite + k);
    }
    ASSERT_EQ(sendFrames(buffer.data(), 1536), 1536);
    const Bytes written = commandFile();
    ASSERT_EQ(written.size(), 1536u);
    // Stamping changes the caller's own buffer, so it must be writable; the comparison would fail
    // if only a copy were stamped.
    EXPECT_EQ(written, buffer) << "the frames are stamped in place and written as they stand";
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(frameIsValid(written.data() + k * kFrameSize)) << "frame " << k;
    }
}

TEST_F(SendFrames, ReplacesTheCommandFileAndWritesItEmptyForNoFrames) {
    // Old content longer than the new: leftover bytes would show if the file were not truncated.
    writeBytes(file(kCommandFile), Bytes(4096, 0xEE));
    // An empty send returns 0, the same value as the failed sends below.
    EXPECT_EQ(sendFrames(nullptr, 0), 0);
    ASSERT_TRUE(hasCommandFile());
    EXPECT_TRUE(commandFile().empty());
}

TEST_F(SendFrames, FailsWhenTheCommandFileCannotBeCreated) {
    blockCommandFile();
    uint8_t frame[kFrameSize] = {};
    EXPECT_EQ(sendFrames(frame, kFrameSize), 0);
}

TEST_F(SendFrames, WritesNowhereWithoutABoard) {
    // Letter 0 stands for no board; the next fixture's discovery sets it again.
    deviceLink().deviceLetter = 0;
    uint8_t frame[kFrameSize] = {};
    EXPECT_EQ(sendFrames(frame, kFrameSize), 0);
    EXPECT_FALSE(hasCommandFile());
}
