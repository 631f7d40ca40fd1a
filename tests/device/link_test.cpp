// Discovery, the drive mapping and the unbuffered channel reads.
#include "board_dir.h"

#include "bus_access.h"
#include "device_link.h"
#include "platform/platform.h"

#include <cstring>

// Reads on a file system that takes direct I/O (/tmp here) and on one that
// refuses it (tmpfs), where the ordinary read stands in.
class ChannelReads : public BoardDir, public ::testing::WithParamInterface<const char *> {
protected:
    ChannelReads() : BoardDir(GetParam()) {}
};

TEST_P(ChannelReads, DeliverTheBytesAtTheOffsetAsked) {
    const Bytes window = pattern(0x12000, 5);
    putRomWindow(window);
    struct Case {
        uint32_t offset, len;
        int result;        // what the read reports
        uint32_t from;     // where in the file the delivered bytes start
        uint32_t expected; // how many of them are compared
    };
    const Case cases[] = {
        {0x3FA, 10, 10, 0x3FA, 10},             // bounce read at 0, copied from 0x3FA
        {0x4000, 1023, 1023, 0x4000, 1023},     // one short of straight: bounce
        {0x4000, 1024, 1024, 0x4000, 1024},     // straight into the caller's buffer
        {0, 0x10000, 0x10000, 0, 0x10000},      // aligned bulk read
        {0x400, 5000, 5000, 0x400, 5000},       // bulk, not a whole number of blocks
        {0x7FF, 1, 1, 0x7FF, 1},                // last byte of a 2048-byte bounce
        {0x11C00, 4096, 0x400, 0x11C00, 0x400}, // bulk past the end: what was there
        {0x4010, 2048, 2048, 0x4010, 2048},     // bulk inside a block: from the offset asked
    };
    for (const Case &c : cases) {
        Bytes dst(c.len + 16, 0xCC);
        EXPECT_EQ(readRomWindow(c.offset, dst.data() + 1, c.len), c.result)
            << "offset " << c.offset << " len " << c.len;
        EXPECT_TRUE(
            std::equal(dst.begin() + 1, dst.begin() + 1 + c.expected, window.begin() + c.from))
            << "offset " << c.offset << " len " << c.len;
        EXPECT_EQ(dst[0], 0xCC) << "nothing written before the buffer";
        EXPECT_EQ(dst[1 + c.len], 0xCC) << "nothing written past len";
    }
}

TEST_P(ChannelReads, ReadTheIdentificationBlockThroughTheBounce) {
    uint8_t id[16] = {};
    ASSERT_EQ(readReply(kFirmwareOffset, id, sizeof id), 16);
    EXPECT_STREQ(reinterpret_cast<const char *>(id), kFirmware);
    EXPECT_STREQ(reinterpret_cast<const char *>(deviceLink().deviceFirmware), kFirmware);
}

TEST_P(ChannelReads, FailWithoutDestinationFileOrBoard) {
    uint8_t dst[16];
    EXPECT_EQ(readReply(0, nullptr, 16), 0);
    EXPECT_EQ(readRomWindow(0, dst, 16), 0) << "no ROM window file";
    deviceLink().deviceLetter = 0;
    EXPECT_EQ(readReply(0, dst, 16), 0) << "no board: the path names no drive";
}

// Mended: a bounce read that came back short used to report len with
// stale buffer bytes in the caller's data.
TEST_P(ChannelReads, ShortBounceReadIsAFailure) {
    putRomWindow(pattern(0x404, 2));
    uint8_t dst[16];
    EXPECT_EQ(readRomWindow(0x3FA, dst, 10), 10) << "0x3FA + 10 bytes are all there";
    EXPECT_EQ(readRomWindow(0x3FA, dst, 11), 0) << "one byte past the end of the data";
    putRomWindow(pattern(500, 2));
    EXPECT_EQ(readRomWindow(0, dst, 16), 16);
    Bytes big(1000);
    EXPECT_EQ(readRomWindow(0, big.data(), 1000), 0);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ChannelReads, ::testing::Values("/tmp", "/dev/shm"));

// Several drives in one override; each test names what each drive holds.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(root_.path().empty()); }
    fs::path drive(const char *name, bool withReply) {
        return makeDriveDir(root_.path(), name, withReply);
    }
    void setDrives(const std::string &value) { setenv("KAVO_DRIVES", value.c_str(), 1); }
    TempRoot root_;
};

TEST_F(Discovery, TakesTheLowestLetterFromDWithAReplyFile) {
    struct Case {
        const char *name;
        std::vector<std::pair<char, bool>> drives; // letter, holds a reply file
        char found;                                // 0: no board
    };
    const Case cases[] = {
        {"A to C are never probed", {{'A', true}, {'B', true}, {'C', true}}, 0},
        {"the lowest of two boards", {{'G', true}, {'E', true}}, 'E'},
        {"a drive without the reply file is passed over", {{'D', false}, {'F', true}}, 'F'},
        {"C is passed over for D", {{'C', true}, {'D', true}}, 'D'},
        {"Z is the last letter", {{'Z', true}}, 'Z'},
        {"no drives at all", {}, 0},
    };
    for (const Case &c : cases) {
        std::string value;
        for (const auto &[letter, reply] : c.drives) {
            const std::string name = std::string(c.name) + "-" + letter;
            value += std::string(1, letter) + "=" + drive(name.c_str(), reply).string() + ";";
        }
        setDrives(value);
        deviceLink().deviceLetter = 'Q'; // whatever a previous scan left
        EXPECT_EQ(findDevice(0), c.found ? 1 : 0) << c.name;
        EXPECT_EQ(deviceLink().deviceLetter, c.found) << c.name;
        if (c.found) {
            EXPECT_STREQ(reinterpret_cast<const char *>(deviceLink().deviceFirmware), kFirmware);
            const std::string label = std::string(c.name) + "-" + c.found;
            EXPECT_EQ(std::string(deviceLink().driverLabel), label) << "label: the last component";
        }
    }
}

TEST_F(Discovery, AFailedScanLeavesNoDriveToWriteCommandsTo) {
    const fs::path board = drive("board", true);
    const fs::path other = drive("stick", false);
    setDrives("E=" + board.string() + ";F=" + other.string());
    ASSERT_EQ(findDevice(0), 1);
    fs::remove(board / kReplyFile);
    EXPECT_EQ(findDevice(0), 0);
    EXPECT_EQ(deviceLink().deviceLetter, 0);
    EXPECT_EQ(enterGbMode(), 0);
    EXPECT_EQ(enterGbaMode(), 0);
    EXPECT_FALSE(fs::exists(board / kCommandFile));
    EXPECT_FALSE(fs::exists(other / kCommandFile));
}

TEST_F(Discovery, ProbesOnlyTheNamedLetter) {
    setDrives("E=" + drive("e", true).string() + ";F=" + drive("f", true).string());
    EXPECT_EQ(findDevice('F'), 1);
    EXPECT_EQ(deviceLink().deviceLetter, 'F');
    EXPECT_EQ(findDevice('G'), 0) << "not present, so not removable";
    EXPECT_EQ(deviceLink().deviceLetter, 0);
}

TEST_F(Discovery, OverrideDecidesDrivesTypesAndLabels) {
    setDrives("E=/media/usb/KAVO;f=/srv/x/;bad;1=/nope;G=;H=/");
    EXPECT_EQ(platform::presentDrives(), (1u << 4) | (1u << 5) | (1u << 7));
    EXPECT_EQ(platform::driveType("E:"), platform::kDriveRemovable);
    EXPECT_EQ(platform::driveType("F:"), platform::kDriveRemovable);
    EXPECT_NE(platform::driveType("D:"), platform::kDriveRemovable);
    char label[256];
    ASSERT_TRUE(platform::volumeLabel("E:", label, sizeof label));
    EXPECT_STREQ(label, "KAVO");
    ASSERT_TRUE(platform::volumeLabel("F:", label, sizeof label));
    EXPECT_STREQ(label, "x");
    EXPECT_FALSE(platform::volumeLabel("D:", label, sizeof label));
}

TEST_F(Discovery, ATrailingSlashDoesNotHideTheLabel) {
    const fs::path board = drive("b", true);
    setDrives("E=" + board.string() + "/");
    EXPECT_EQ(findDevice(0), 1);
    EXPECT_STREQ(deviceLink().driverLabel, "b");
}

class WholeFiles : public ::testing::Test {
protected:
    TempRoot root_;
};

TEST_F(WholeFiles, WriteReplacesAndInputReadsBack) {
    const fs::path path = root_.path() / "out.sav";
    writeBytes(path, Bytes(9000, 0x11));
    const Bytes data = pattern(5000, 3);
    EXPECT_EQ(writeWholeFile(path.c_str(), data.data(), 5000), 5000);
    EXPECT_EQ(readBytes(path), data) << "the longer old file is replaced, not overwritten";

    InputFile *in = openInputFile(path.c_str());
    ASSERT_NE(in, nullptr);
    Bytes back(8000, 0);
    EXPECT_EQ(readInputFile(in, back.data(), 8000), 5000);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(readInputFile(in, back.data(), 10), 0) << "at the end";
    closeInputFile(in);

    EXPECT_EQ(openInputFile((root_.path() / "missing").c_str()), nullptr);
    EXPECT_EQ(writeWholeFile(root_.path().c_str(), data.data(), 10), 0) << "a directory";
}
