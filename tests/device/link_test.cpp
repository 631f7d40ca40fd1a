// Discovery, the drive mapping and the unbuffered channel reads.
#include "board_dir.h"

#include "device/bus_access.h"
#include "device/device_link.h"
#include "device/platform/platform.h"
#include "device/platform/platform_posix.h"
#include "device/transfers.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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
    void TearDown() override { forgetDrives(); }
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
    void TearDown() override { forgetDrives(); }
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

// A user's file is named as the system names it: with drive F in the list,
// "f:game.sav" is still the file of that name in the current folder, and a
// drive path names none of the user's files.
TEST_F(WholeFiles, InputNamesAreNeverTranslatedThroughDriveLetters) {
    const fs::path driveF = makeDriveDir(root_.path(), "drive-f", true);
    ASSERT_TRUE(writeBytes(driveF / "game.sav", Bytes(64, 0xEE)));
    const fs::path here = root_.path() / "here";
    fs::create_directories(here);
    ASSERT_TRUE(writeBytes(here / "f:game.sav", pattern(64, 7)));
    setenv("KAVO_DRIVES", ("F=" + driveF.string()).c_str(), 1);
    const fs::path before = fs::current_path();
    fs::current_path(here);

    InputFile *in = openInputFile("f:game.sav");
    Bytes got(64, 0);
    const int read = in != nullptr ? readInputFile(in, got.data(), 64) : 0;
    closeInputFile(in);
    InputFile *drivePath = openInputFile("F:\\game.sav");
    closeInputFile(drivePath);
    fs::current_path(before);
    EXPECT_EQ(read, 64);
    EXPECT_EQ(got, pattern(64, 7)) << "read drive F's game.sav";
    EXPECT_EQ(drivePath, nullptr);
}

// The board keeps the place where it was found: letters are names for the
// user, recomputed from the mounts on every scan, and must not carry
// commands to whatever disk takes the board's letter later.
TEST_F(Discovery, CommandsFollowTheBoardNotItsLetter) {
    const fs::path board = drive("m-board", true);
    setDrives("E=" + board.string());
    ASSERT_EQ(findDevice(0), 1);
    // A stick mounted later at a path that sorts first now comes first.
    const fs::path stick = drive("a-stick", false);
    setDrives("E=" + stick.string() + ";F=" + board.string());
    EXPECT_EQ(enterGbMode(), 512);
    EXPECT_TRUE(fs::exists(board / kCommandFile));
    EXPECT_FALSE(fs::exists(stick / kCommandFile)) << "the stick received a command";
    uint8_t id[16] = {};
    EXPECT_EQ(readReply(kFirmwareOffset, id, sizeof id), 16);
    EXPECT_STREQ(reinterpret_cast<const char *>(id), kFirmware);
    // The next scan finds the board under its new letter.
    EXPECT_EQ(findDevice(0), 1);
    EXPECT_EQ(deviceLink().deviceLetter, 'F');
}

// Once the board's volume is gone, its mount point is a plain directory of
// another disk: nothing may be written there or anywhere else.
TEST_F(Discovery, AGoneBoardTakesNoCommandsAnywhere) {
    const fs::path board = drive("board", true);
    const fs::path stick = drive("stick", false);
    struct Case {
        const char *name;
        std::string drivesAfter; // the drive list once the board has gone
    };
    const Case cases[] = {
        {"the letter names nothing", ""},
        {"another disk took the letter", "E=" + stick.string()},
        {"a plain directory at the old place", "E=" + board.string()},
    };
    for (const Case &c : cases) {
        fs::remove_all(board);
        makeDriveDir(root_.path(), "board", true);
        setDrives("E=" + board.string());
        ASSERT_EQ(findDevice(0), 1) << c.name;
        // Unmounted: the directory left behind is not the volume found.
        fs::rename(board, root_.path() / "unmounted");
        fs::create_directory(board);
        if (c.drivesAfter.empty()) {
            unsetenv("KAVO_DRIVES");
        } else {
            setDrives(c.drivesAfter);
        }
        EXPECT_EQ(enterGbMode(), 0) << c.name;
        uint8_t id[16];
        EXPECT_EQ(readReply(kFirmwareOffset, id, sizeof id), 0) << c.name;
        EXPECT_FALSE(fs::exists(board / kCommandFile)) << c.name;
        EXPECT_FALSE(fs::exists(stick / kCommandFile)) << c.name;
        EXPECT_EQ(findDevice(0), 0) << c.name << ": no board to find";
        fs::remove_all(root_.path() / "unmounted");
    }
}

namespace {

// The system platform, watched where it pushes written data to the device.
class WatchedPosix : public platform::PosixPlatform {
public:
    std::vector<off_t> syncedSizes; // size of the file at each sync
    int failWith = 0;               // errno the next syncs report; 0: none

protected:
    int syncData(int fd) override {
        struct stat st {};
        ::fstat(fd, &st);
        syncedSizes.push_back(st.st_size);
        return failWith != 0 ? failWith : PosixPlatform::syncData(fd);
    }
};

} // namespace

// A command still in the page cache has not reached a USB board: every
// command-file write is pushed to the device, whole, before it returns.
TEST(CommandWrites, ReachTheDeviceBeforeTheWriteReturns) {
    testsupport::TempDrive drive;
    ASSERT_TRUE(drive.ok()) << drive.error();
    WatchedPosix posix;
    platform::Platform *previous = platform::install(&posix);
    ASSERT_EQ(findDevice(0), 1);
    EXPECT_TRUE(posix.syncedSizes.empty()) << "reads need no sync";

    const Bytes save = pattern(1024, 3);
    EXPECT_EQ(writeGbaSram(0, save.data(), 1024), 4 * 512);
    EXPECT_EQ(posix.syncedSizes, std::vector<off_t>{4 * 512}) << "once, after the last frame";
    EXPECT_EQ(enterGbMode(), 512);
    EXPECT_EQ(posix.syncedSizes, (std::vector<off_t>{4 * 512, 2 * 512}))
        << "select and init: one write, one sync";

    posix.failWith = EIO;
    EXPECT_EQ(enterGbaMode(), 0) << "a command that could not be pushed through was not given";
    platform::install(previous);
    forgetDrives();
}
