// The clock of an MBC3 + timer cartridge with its save, end to end: kavo-cli
// reads and writes the save on the emulated board, whose clock is pinned
// with --clock-epoch and persisted in its own save file's trailer. The clock
// travels only with --clock; without it a save file is the raw RAM image.
#include "board_mount.h"
#include "cart_builder.h"
#include "cli_process.h"
#include "device/little_endian.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::CliResult;
using testsupport::describe;

CliResult runCli(const QStringList &arguments, const std::string &drives,
                 const QString &dataHome = QString()) {
    return testsupport::runCliProcess(KAVO_CLI_PATH, arguments, drives, dataHome);
}

constexpr size_t kRam = 0x2000; // 8 KiB
constexpr int64_t kEpoch = 1'600'000'000;

using Registers = std::array<uint8_t, 5>; // seconds, minutes, hours, day low, day high

// RAM followed by a trailer of timeBytes (8: the 48-byte layout, 4: 44).
std::vector<uint8_t> withTrailer(std::vector<uint8_t> ram, const Registers &regs, int64_t time,
                                 int timeBytes = 8) {
    for (int copy = 0; copy < 2; ++copy)
        for (uint8_t reg : regs)
            putLe(ram, reg, 4);
    putLe(ram, static_cast<uint64_t>(time), timeBytes);
    return ram;
}

struct Trailer {
    Registers regs{};
    Registers latched{};
    int64_t time = 0;
};

Trailer trailerOf(const std::vector<uint8_t> &file) {
    Trailer t;
    const uint8_t *p = file.data() + kRam;
    for (size_t i = 0; i < 5; ++i) {
        t.regs[i] = static_cast<uint8_t>(getLe(p + 4 * i, 4));
        t.latched[i] = static_cast<uint8_t>(getLe(p + 20 + 4 * i, 4));
    }
    t.time = static_cast<int64_t>(getLe(p + 40, 8));
    return t;
}

int64_t secondsOf(const Registers &r) {
    return (((r[3] | (r[4] & 1) << 8) * 24 + r[2]) * 60 + r[1]) * 60 + r[0];
}

// The frames of the board's log that reach the clock: the latch at 0x6000,
// or RAMB set to a clock register (0x08-0x0C).
std::vector<std::string> clockFrames(const std::string &logPath) {
    QFile file(QString::fromStdString(logPath));
    std::vector<std::string> found;
    if (!file.open(QIODevice::ReadOnly)) {
        found.push_back("no board log at " + logPath);
        return found;
    }
    std::istringstream lines(file.readAll().toStdString());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("CmdGbBusWrite") == std::string::npos)
            continue;
        bool clock = line.find("address=0x6000") != std::string::npos;
        for (const char *reg : {"08", "09", "0A", "0B", "0C"})
            clock = clock ||
                    line.find(std::string("address=0x4000 value=0x") + reg) != std::string::npos;
        if (clock)
            found.push_back(line);
    }
    return found;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// The one backup in dataHome's backup folder.
std::vector<uint8_t> onlyBackup(const QString &dataHome) {
    const QDir folder(dataHome + "/kavo/backups");
    const QStringList files = folder.entryList({"*.sav"}, QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(", ").toStdString();
    return files.isEmpty() ? std::vector<uint8_t>{}
                           : testcart::readFile(folder.filePath(files.first()).toStdString());
}

class ClockCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        testcart::GbCartBuild build;
        build.title = "CLOCK";
        build.cartType = 0x10; // MBC3+TIMER+RAM+BATTERY
        build.romSizeCode = 0x01;
        build.ramSizeCode = 0x02;
        ASSERT_TRUE(testcart::writeFile(romPath_, testcart::buildGbRom(build)));
    }
    std::string path(const char *name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }
    // The board with boardSave as its save file and its clock at epoch;
    // with a frame log when log is named.
    std::unique_ptr<testcart::BoardMount> mount(int64_t epoch, const std::string &log = "") const {
        std::vector<std::string> args{"--gb",     romPath_,        "--save",
                                      boardSave_, "--clock-epoch", std::to_string(epoch)};
        if (!log.empty())
            args.insert(args.end(), {"--log", log});
        return std::make_unique<testcart::BoardMount>(args);
    }

    QTemporaryDir dir_;
    const std::string romPath_ = path("clock.gb");
    const std::string boardSave_ = path("board.sav");
    const std::vector<uint8_t> ram_ = testcart::buildSaveImage(kRam);
};

// The board's clock was saved at day 3, 23:59:50 and ten seconds more than a
// day went by: the read sees day 5, 00:00:00 and stamps the file with the
// time of the read.
TEST_F(ClockCli, ReadAppendsTheClockAsTheBoardKeepsIt) {
    ASSERT_TRUE(testcart::writeFile(boardSave_, withTrailer(ram_, {50, 59, 23, 3, 0}, kEpoch)));
    auto board = mount(kEpoch + 86400 + 10);
    const int64_t before = QDateTime::currentSecsSinceEpoch();
    const CliResult result =
        runCli({"read-save", QString::fromStdString(path("read.sav")), "--auto", "--clock"},
               board->drivesEntry());
    const int64_t after = QDateTime::currentSecsSinceEpoch();
    ASSERT_EQ(result.exitCode, 0) << describe(result);
    EXPECT_TRUE(result.out.contains("\nClock: day 5, 00:00:00\n")) << describe(result);

    const std::vector<uint8_t> file = testcart::readFile(path("read.sav"));
    ASSERT_EQ(file.size(), kRam + 48);
    EXPECT_TRUE(std::equal(ram_.begin(), ram_.end(), file.begin())) << "the RAM image";
    const Trailer trailer = trailerOf(file);
    EXPECT_EQ(trailer.regs, (Registers{0, 0, 0, 5, 0}));
    EXPECT_EQ(trailer.latched, trailer.regs);
    EXPECT_GE(trailer.time, before);
    EXPECT_LE(trailer.time, after);
}

// A save with a trailer sets the board's clock to the stored one advanced by
// the time since it was stored; the board then keeps it in its save file.
// The 48-byte layout with a running clock, the 44-byte one halted (no
// advance: exactly the stored registers, halt kept).
TEST_F(ClockCli, WriteWithATrailerSetsTheClock) {
    const struct {
        const char *name;
        int timeBytes;
        Registers stored;
        int64_t age; // seconds between the trailer's time and now
    } cases[] = {
        {"48-byte trailer, running", 8, {10, 20, 5, 0xFF, 0x00}, 2 * 86400 + 3600},
        {"44-byte trailer, halted", 4, {1, 2, 3, 0x2C, 0x41}, 5 * 86400},
    };
    uint32_t seed = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> ram = testcart::buildSaveImage(kRam, ++seed);
        ASSERT_TRUE(testcart::writeFile(boardSave_, withTrailer(ram_, {0, 0, 0, 0, 0}, kEpoch)));
        const int64_t stamped = QDateTime::currentSecsSinceEpoch() - c.age;
        const std::string input = path("input.sav");
        ASSERT_TRUE(testcart::writeFile(input, withTrailer(ram, c.stored, stamped, c.timeBytes)));
        const int64_t before = QDateTime::currentSecsSinceEpoch();
        CliResult result;
        {
            auto board = mount(kEpoch);
            result = runCli({"write-save", QString::fromStdString(input), "--auto", "--clock"},
                            board->drivesEntry());
            ASSERT_EQ(result.exitCode, 0) << describe(result);
            EXPECT_TRUE(result.out.contains("\nClock: day ")) << describe(result);
            ASSERT_EQ(board->unmount(), "") << board->boardOutput();
        }
        const int64_t after = QDateTime::currentSecsSinceEpoch();
        const std::vector<uint8_t> saved = testcart::readFile(boardSave_);
        ASSERT_EQ(saved.size(), kRam + 48);
        EXPECT_TRUE(std::equal(ram.begin(), ram.end(), saved.begin())) << "the RAM image";
        const Trailer trailer = trailerOf(saved);
        if (c.stored[4] & 0x40) {
            EXPECT_EQ(trailer.regs, c.stored);
            EXPECT_TRUE(result.out.contains("\nClock: day 300, 03:02:01 (halted)\n"))
                << describe(result);
            continue;
        }
        EXPECT_EQ(trailer.regs[4] & 0xC0, c.stored[4] & 0xC0);
        // Day 255 + 2 days crosses into day bit 8.
        const int64_t set = secondsOf(trailer.regs);
        EXPECT_GE(set, secondsOf(c.stored) + (before - stamped)) << set;
        EXPECT_LE(set, secondsOf(c.stored) + (after - stamped)) << set;
        EXPECT_EQ(trailer.regs[3] | (trailer.regs[4] & 1) << 8, 0xFF + 2);
    }
}

// With --clock, a save of the RAM alone (a backup from before the clock was
// kept, or from another cartridge) restores the RAM and leaves the clock
// running as it was.
TEST_F(ClockCli, WriteWithoutATrailerLeavesTheClockAlone) {
    const std::vector<uint8_t> boardStart = withTrailer(ram_, {9, 8, 7, 6, 0}, kEpoch);
    ASSERT_TRUE(testcart::writeFile(boardSave_, boardStart));
    std::vector<uint8_t> ram = ram_;
    std::reverse(ram.begin(), ram.end());
    ASSERT_TRUE(testcart::writeFile(path("plain.sav"), ram));
    {
        auto board = mount(kEpoch + 500);
        const CliResult result =
            runCli({"write-save", QString::fromStdString(path("plain.sav")), "--auto", "--clock"},
                   board->drivesEntry());
        ASSERT_EQ(result.exitCode, 0) << describe(result);
        EXPECT_FALSE(result.out.contains("Clock:")) << describe(result);
        ASSERT_EQ(board->unmount(), "") << board->boardOutput();
    }
    const std::vector<uint8_t> saved = testcart::readFile(boardSave_);
    ASSERT_EQ(saved.size(), kRam + 48);
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(), saved.begin())) << "the RAM image";
    // The backup read the clock (it holds the trailer), which the board then
    // keeps as of its own time: the same clock, run on, not set.
    const Trailer before = trailerOf(boardStart);
    const Trailer after = trailerOf(saved);
    EXPECT_EQ(secondsOf(after.regs) - secondsOf(before.regs), after.time - before.time);
    EXPECT_EQ(after.regs[4] & 0xC0, before.regs[4] & 0xC0);
}

// Without --clock kavo-cli does what the window does: the save file is the
// RAM image alone, a longer file gives its first RAM-size bytes, and not one
// frame reaches the clock.
TEST_F(ClockCli, WithoutTheOptionTheFileIsTheRamImageAndTheClockIsLeftAlone) {
    const std::vector<uint8_t> boardStart = withTrailer(ram_, {9, 8, 7, 6, 0}, kEpoch);
    ASSERT_TRUE(testcart::writeFile(boardSave_, boardStart));
    std::vector<uint8_t> ram = ram_;
    std::reverse(ram.begin(), ram.end());
    const std::string input = path("with-clock.sav");
    ASSERT_TRUE(testcart::writeFile(
        input, withTrailer(ram, {1, 2, 3, 4, 0}, QDateTime::currentSecsSinceEpoch())));
    const std::string log = path("board.log");
    {
        auto board = mount(kEpoch + 500, log);
        const CliResult read =
            runCli({"read-save", QString::fromStdString(path("read.sav")), "--auto"},
                   board->drivesEntry());
        ASSERT_EQ(read.exitCode, 0) << describe(read);
        EXPECT_FALSE(read.out.contains("Clock:")) << describe(read);
        EXPECT_EQ(testcart::readFile(path("read.sav")), ram_) << "exactly the RAM image";

        const CliResult write =
            runCli({"write-save", QString::fromStdString(input), "--auto"}, board->drivesEntry());
        ASSERT_EQ(write.exitCode, 0) << describe(write);
        EXPECT_FALSE(write.out.contains("Clock:")) << describe(write);
        ASSERT_EQ(board->unmount(), "") << board->boardOutput();
    }
    const std::vector<std::string> touched = clockFrames(log);
    EXPECT_TRUE(touched.empty()) << joined(touched);
    const std::vector<uint8_t> saved = testcart::readFile(boardSave_);
    ASSERT_EQ(saved.size(), kRam + 48);
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(), saved.begin())) << "the file's first 8 KiB";
    EXPECT_TRUE(std::equal(boardStart.begin() + kRam, boardStart.end(), saved.begin() + kRam))
        << "the clock trailer";
}

// The backup a save write takes holds what the matching read would have
// written: with --clock the RAM and the trailer, without it the RAM alone.
TEST_F(ClockCli, TheBackupHoldsWhatTheMatchingReadWrites) {
    const struct {
        const char *name;
        bool clock;
    } cases[] = {{"with --clock", true}, {"without --clock", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dataHome;
        ASSERT_TRUE(dataHome.isValid());
        ASSERT_TRUE(testcart::writeFile(boardSave_, withTrailer(ram_, {50, 59, 23, 3, 0}, kEpoch)));
        ASSERT_TRUE(testcart::writeFile(path("plain.sav"), testcart::buildSaveImage(kRam, 9)));
        QStringList arguments{"write-save", QString::fromStdString(path("plain.sav")), "--auto"};
        if (c.clock)
            arguments << "--clock";
        auto board = mount(kEpoch + 86400 + 10);
        const CliResult result = runCli(arguments, board->drivesEntry(), dataHome.path());
        ASSERT_EQ(result.exitCode, 0) << describe(result);
        const std::vector<uint8_t> backup = onlyBackup(dataHome.path());
        if (!c.clock) {
            EXPECT_EQ(backup, ram_);
            continue;
        }
        ASSERT_EQ(backup.size(), kRam + 48);
        EXPECT_TRUE(std::equal(ram_.begin(), ram_.end(), backup.begin())) << "the RAM image";
        EXPECT_EQ(trailerOf(backup).regs, (Registers{0, 0, 0, 5, 0}));
    }
}

} // namespace
