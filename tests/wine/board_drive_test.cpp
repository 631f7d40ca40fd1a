// The Win32 platform layer against the emulated board, run under Wine. The
// driver (run.sh) mounts the boards on Linux and gives the prefix these
// letters; the programs's own drive services are all that stand between the
// tests and them:
//   D  a fixed disk: the cartridge image and the boards' logs
//   E  a removable disk without the board's files
//   F  the board, acting on command data only once it is flushed
//   G  a second board, whose reads fail from the third on
#include "device/bus_access.h"
#include "device/device_link.h"
#include "device/platform/platform.h"
#include "device/transfers.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kFixed = 'D';
constexpr char kEmptyRemovable = 'E';
constexpr char kBoard = 'F';
constexpr char kFailingBoard = 'G';
constexpr uint32_t kBank = 0x4000;

Bytes readWhole(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Bytes &cartridge() {
    static const Bytes rom = readWhole("D:\\cart.gb");
    return rom;
}

// What a board has logged since the mark; one line per frame and per read.
class BoardLog {
public:
    explicit BoardLog(const char *path) : path_(path) { mark(); }
    void mark() { seen_ = readWhole(path_).size(); }
    std::string since() const {
        const Bytes all = readWhole(path_);
        return seen_ <= all.size() ? std::string(all.begin() + static_cast<long>(seen_), all.end())
                                   : std::string();
    }
    // The reads of one channel file since the mark, as "offset=0x..
    // length=..", in order.
    std::vector<std::string> reads(const char *file) const {
        std::vector<std::string> found;
        std::istringstream lines(since());
        const std::string tag = std::string("usb read ") + file + " ";
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(tag, 0) == 0) {
                found.push_back(line.substr(tag.size(), line.find(':') - tag.size()));
            }
        }
        return found;
    }

private:
    const char *path_;
    size_t seen_ = 0;
};

std::string firmwareText() {
    const DeviceLink &link = deviceLink();
    return std::string(
        reinterpret_cast<const char *>(link.deviceFirmware),
        strnlen(reinterpret_cast<const char *>(link.deviceFirmware), sizeof link.deviceFirmware));
}

class BoardDrive : public ::testing::Test {
protected:
    void SetUp() override {
        deviceLink() = DeviceLink{};
        busAccess() = BusAccessTable{};
        ASSERT_EQ(cartridge().size(), 8 * kBank) << "D:\\cart.gb is missing";
    }
    BoardLog log_{"D:\\board-f.log"};
};

TEST_F(BoardDrive, LettersHaveTheKindsTheDriverGaveThem) {
    const uint32_t present = platform::presentDrives();
    for (char letter : {kFixed, kEmptyRemovable, kBoard, kFailingBoard}) {
        EXPECT_NE(present & (1u << (letter - 'A')), 0u) << letter;
    }
    EXPECT_EQ(platform::driveType("D:"), DRIVE_FIXED);
    EXPECT_EQ(platform::driveType("E:"), DRIVE_REMOVABLE);
    EXPECT_EQ(platform::driveType("F:"), DRIVE_REMOVABLE);
    EXPECT_EQ(platform::driveType("G:"), platform::kDriveRemovable);
}

TEST_F(BoardDrive, DiscoveryPassesOverTheOtherDrivesAndFindsTheBoard) {
    EXPECT_EQ(probeDrive(kFixed), 0) << "a fixed disk is never the board";
    EXPECT_EQ(probeDrive(kEmptyRemovable), 0) << "a removable disk without the board's files";
    EXPECT_EQ(deviceLink().deviceLetter, 0);

    log_.mark();
    ASSERT_EQ(findDevice(0), 1);
    EXPECT_EQ(deviceLink().deviceLetter, kBoard);
    EXPECT_EQ(firmwareText(), "KDX_PCB02_FW303");
    EXPECT_EQ(deviceStillPresent(), 1);
    // The identification comes from the board itself, in one aligned read.
    EXPECT_EQ(log_.reads("V-DRIVER.DMP"), std::vector<std::string>{"offset=0x8000 length=2048"});
}

TEST_F(BoardDrive, CommandFileReachesTheBoardBeforeTheWriteReturns) {
    ASSERT_EQ(findDevice(kBoard), 1);
    log_.mark();
    ASSERT_EQ(enterGbMode(), 512);
    // The board runs with --require-sync: data that was only closed, never
    // flushed, is dropped and logged as such.
    const std::string seen = log_.since();
    EXPECT_EQ(seen.find("never synced"), std::string::npos) << seen;
    EXPECT_NE(seen.find("frame "), std::string::npos) << seen;
}

TEST_F(BoardDrive, InfoHeaderReadMatchesTheCartridge) {
    ASSERT_EQ(findDevice(0), 1);
    ASSERT_EQ(enterGbMode(), 512);
    Bytes header(8192);
    ASSERT_EQ(busAccess().gbRead(0, header.data(), static_cast<uint32_t>(header.size())), 8192);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), cartridge().begin()));
}

TEST_F(BoardDrive, BankDumpMatchesTheCartridge) {
    ASSERT_EQ(findDevice(0), 1);
    ASSERT_EQ(enterGbMode(), 512);
    const BusAccessTable &bus = busAccess();
    Bytes dump(cartridge().size());
    ASSERT_EQ(bus.gbRead(0, dump.data(), kBank), static_cast<int>(kBank));
    for (uint32_t bank = 1; bank < dump.size() / kBank; ++bank) {
        const uint32_t address = 0x2000;
        const uint32_t value = bank;
        ASSERT_EQ(bus.gbWrite(&address, &value, 1), 512) << bank;
        ASSERT_EQ(bus.gbRead(kBank, dump.data() + bank * kBank, kBank), static_cast<int>(kBank))
            << bank;
    }
    for (size_t at = 0; at < dump.size(); ++at) {
        ASSERT_EQ(dump[at], cartridge()[at]) << "first difference at 0x" << std::hex << at;
    }
}

// Each read reaches the board at a multiple of 1024; one under 1024 bytes
// becomes one read of 2048 bytes, of which the caller gets its part. A
// channel file is opened without the system cache, so a length that is no
// whole number of the volume's sectors is read as whole sectors.
TEST_F(BoardDrive, ReadsReachTheBoardWholeAndAligned) {
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    ASSERT_TRUE(
        GetDiskFreeSpaceA("F:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters));
    ASSERT_EQ(bytesPerSector, 512u);
    ASSERT_EQ(findDevice(0), 1);
    ASSERT_EQ(enterGbMode(), 512);
    struct Case {
        uint32_t offset;
        uint32_t len;
        const char *boardRead;
    };
    const Case cases[] = {
        {0x3FA, 10, "offset=0x0 length=2048"},      // copied from 0x3FA of the 2048
        {0x1234, 100, "offset=0x1000 length=2048"}, // the offset rounds down
        {0x400, 1024, "offset=0x400 length=1024"},  // straight into the caller's buffer
        {0x800, 1023, "offset=0x800 length=2048"},  {0x0, 0x4000, "offset=0x0 length=16384"},
        {0x0, 1500, "offset=0x0 length=1536"}, // three sectors, of which 1500 bytes are kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.boardRead);
        Bytes got(c.len, 0xEE);
        log_.mark();
        ASSERT_EQ(readRomWindow(c.offset, got.data(), c.len), static_cast<int>(c.len));
        EXPECT_EQ(log_.reads("DUMP.ROM"), std::vector<std::string>{c.boardRead});
        EXPECT_TRUE(std::equal(got.begin(), got.end(), cartridge().begin() + c.offset));
    }
}

TEST_F(BoardDrive, BoardThatStopsAnsweringFailsTheRead) {
    ASSERT_EQ(findDevice(kFailingBoard), 1); // its first read
    ASSERT_EQ(enterGbMode(), 512);
    Bytes bank(kBank);
    ASSERT_EQ(readGbBus(0, bank.data(), kBank), static_cast<int>(kBank)); // its second
    EXPECT_EQ(readGbBus(kBank, bank.data(), kBank), 0);
    EXPECT_EQ(readGbBus(0x100, bank.data(), 0x50), 0) << "the bounce path fails as well";
    EXPECT_EQ(readReply(0x8000, bank.data(), 16), 0);
}

// A claim names the volume, not the letter: a second claim on the board is
// refused and names its holder, the other board stays free, and the claim
// ends with its object.
TEST_F(BoardDrive, ClaimKeepsOthersOffThatBoardAlone) {
    platform::DriveHolder holder;
    std::string problem;
    auto claim = platform::lockDrive(kBoard, "kavo-wine-test", holder, problem);
    ASSERT_NE(claim, nullptr) << problem;

    platform::DriveHolder other;
    EXPECT_EQ(platform::lockDrive(kBoard, "second", other, problem), nullptr);
    EXPECT_EQ(other.pid, static_cast<long>(GetCurrentProcessId()));
    EXPECT_EQ(other.program, "kavo-wine-test");

    auto second = platform::lockDrive(kFailingBoard, "second", other, problem);
    EXPECT_NE(second, nullptr) << "the other board shares the claim: " << problem;

    claim.reset();
    EXPECT_NE(platform::lockDrive(kBoard, "again", holder, problem), nullptr) << problem;
}

} // namespace
