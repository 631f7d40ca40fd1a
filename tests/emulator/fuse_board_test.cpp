// kavo-board mounted for real: frames written with write(), answers read with
// O_DIRECT, clean unmount. The board's own modes are under test here, so each
// mount says how it takes command data: plain write() and close() need the
// board that acts at close.
#include "board_mount.h"
#include "cart_builder.h"
#include "device/frames.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kAtClose = testcart::BoardMount::CommandSync::AtClose;

// The address and value go to the GB offsets. Board commands leave them at zero, and frames with a
// length or data have to be filled in by hand, as the save tests do.
std::vector<uint8_t> frame(uint8_t group, uint8_t code, uint16_t address = 0, uint8_t value = 0) {
    std::vector<uint8_t> f(kFrameSize, 0);
    f[kFrameGroupOffset] = group;
    f[kFrameCodeOffset] = code;
    f[kGbAddressOffset] = static_cast<uint8_t>(address);
    f[kGbAddressOffset + 1] = static_cast<uint8_t>(address >> 8);
    f[kGbValueOffset] = value;
    stampFrame(f.data());
    return f;
}

// All frames go out in one write(), and the board carries them out at close, so their effect can
// be checked as soon as this returns. A failed ASSERT in a helper leaves only the helper, and the
// calling test goes on.
void writeCommands(const std::string &path, const std::vector<std::vector<uint8_t>> &frames) {
    std::vector<uint8_t> all;
    for (const auto &f : frames)
        all.insert(all.end(), f.begin(), f.end());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    ASSERT_EQ(::close(fd), 0);
}

// O_DIRECT goes past the page cache. Without it a second read of the same offset could return the
// bytes of the bank shown before. It also needs the aligned buffer, and lengths and offsets in
// whole blocks.
std::vector<uint8_t> readDirect(const std::string &path, off_t offset, size_t len) {
    void *buffer = nullptr;
    if (posix_memalign(&buffer, 4096, len) != 0)
        return {};
    std::vector<uint8_t> out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT);
    if (fd >= 0) {
        // pread may deliver less than was asked. The vector gets the size that arrived and stays
        // empty on an error, so callers check the size or compare whole contents.
        const ssize_t n = ::pread(fd, buffer, len, offset);
        if (n > 0)
            out.assign(static_cast<uint8_t *>(buffer), static_cast<uint8_t *>(buffer) + n);
        ::close(fd);
    }
    std::free(buffer);
    return out;
}

} // namespace

TEST(FuseBoard, BankSelectFrameThenDirectReadGivesThatBank) {
    char dir[] = "/tmp/kavo-fuse-rom-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string romPath = std::string(dir) + "/cart.gb";
    testcart::GbCartBuild build;
    // Type 0x19 is a plain MBC5 cartridge without save memory, and size code 3 gives 16 banks of
    // 16 KiB.
    build.cartType = 0x19;
    build.romSizeCode = 3;
    const std::vector<uint8_t> rom = testcart::buildGbRom(build);
    ASSERT_TRUE(testcart::writeFile(romPath, rom));
    {
        // The inner block ends the mount before the files and the folder below are removed.
        testcart::BoardMount board(kAtClose, {"--gb", romPath}, "KAVOTEST");
        const std::vector<uint8_t> id = readDirect(board.path("V-DRIVER.DMP"), 0x8000, 2048);
        ASSERT_EQ(id.size(), 2048u);
        // The comparison stops at the zero that follows the text in the reply, so the other bytes
        // of the 2048 do not matter here.
        EXPECT_STREQ(reinterpret_cast<const char *>(id.data()), "KDX_PCB02_FW303");

        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                       frame(GroupGb, CmdGbBusWrite, 0x2000, 0x0B)});
        // The switched bank appears at 0x4000 in the window. Bank 0x0B is 11, which starts at
        // 0x2C000 in the ROM image.
        EXPECT_EQ(readDirect(board.path("DUMP.ROM"), 0x4000, 0x4000),
                  std::vector<uint8_t>(rom.begin() + 0xB * 0x4000, rom.begin() + 0xC * 0x4000));
        // No select or init this time: the mode set by the earlier write lasts across closes of
        // the command file.
        writeCommands(board.path("CMD.CMD"), {frame(GroupGb, CmdGbBusWrite, 0x2000, 0x03)});
        EXPECT_EQ(readDirect(board.path("DUMP.ROM"), 0x4000, 2048),
                  std::vector<uint8_t>(rom.begin() + 3 * 0x4000, rom.begin() + 3 * 0x4000 + 2048));

        // A write far past any request is refused, and the board lives on.
        const int fd = ::open(board.path("CMD.CMD").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Cleared first, so that an EFBIG left by an earlier call cannot pass for this one.
        errno = 0;
        // The shift is done in off_t, because 1 << 40 does not fit an int. The offset is 1 TiB.
        EXPECT_EQ(::pwrite(fd, "x", 1, off_t{1} << 40), -1);
        EXPECT_EQ(errno, EFBIG);
        ::close(fd);
        EXPECT_EQ(readDirect(board.path("DUMP.ROM"), 0x4000, 2048).size(), 2048u);
        // unmount() returns an empty string on success, and otherwise a text that shows up in the
        // failure message.
        EXPECT_EQ(board.unmount(), "") << board.boardOutput();
    }
    std::remove(romPath.c_str());
    rmdir(dir);
}

TEST(FuseBoard, SaveRamReachesTheSaveFileWhenTheCommandWriteCloses) {
    char dir[] = "/tmp/kavo-fuse-save-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string romPath = std::string(dir) + "/cart.gb";
    const std::string savePath = std::string(dir) + "/cart.sav";
    testcart::GbCartBuild build;
    build.cartType = 0x1B;
    build.romSizeCode = 1;
    build.ramSizeCode = 2; // 8 KiB
    ASSERT_TRUE(testcart::writeFile(romPath, testcart::buildGbRom(build)));
    {
        testcart::BoardMount board(kAtClose, {"--gb", romPath, "--save", savePath});
        // Built by hand because frame() has no room for a length and data. Everything not set,
        // such as the low address byte, stays zero.
        std::vector<uint8_t> ramWrite(kFrameSize, 0);
        ramWrite[kFrameGroupOffset] = GroupGb;
        ramWrite[kFrameCodeOffset] = CmdGbRamWrite;
        ramWrite[kGbAddressOffset + 1] = 0xA0; // 0xA000
        ramWrite[kGbLengthOffset] = 3;
        ramWrite[kGbDataOffset] = 0x11;
        ramWrite[kGbDataOffset + 1] = 0x22;
        ramWrite[kGbDataOffset + 2] = 0x33;
        stampFrame(ramWrite.data());
        // The order within this write matters: the mode first, then 0x0A to 0x0000 to open the
        // save memory, and only then the data.
        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                       frame(GroupGb, CmdGbBusWrite, 0x0000, 0x0A), ramWrite});
        // The file is read while the board is still mounted, which proves that the close writes
        // the save and not the unmount.
        const std::vector<uint8_t> saved = testcart::readFile(savePath);
        // The file holds the full 8 KiB of save memory, although only three bytes were written.
        ASSERT_EQ(saved.size(), 0x2000u);
        EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 3),
                  (std::vector<uint8_t>{0x11, 0x22, 0x33}));
        EXPECT_EQ(board.unmount(), "") << board.boardOutput();
    }
    // A second mount starts from the file.
    {
        // The new mount starts with no mode and closed save memory, so the frames of the setup
        // have to be sent again before the read.
        testcart::BoardMount board(kAtClose, {"--gb", romPath, "--save", savePath});
        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                       frame(GroupGb, CmdGbBusWrite, 0x0000, 0x0A)});
        // at(2) throws if the read came back empty, so a failed read cannot pass unnoticed. The
        // value is the third byte stored by the first mount.
        EXPECT_EQ(readDirect(board.path("DUMP.ROM"), 0xA000, 2048).at(2), 0x33);
    }
    std::remove(romPath.c_str());
    std::remove(savePath.c_str());
    rmdir(dir);
}

namespace {

std::string readText(const std::string &path) {
    const std::vector<uint8_t> bytes = testcart::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A 256 KiB MBC5 cartridge on a board with the given extra options and a
// log in dir.
struct LoggedMount {
    std::string dir;
    std::vector<uint8_t> rom;
    std::unique_ptr<testcart::BoardMount> board;
    explicit LoggedMount(const std::vector<std::string> &extra) {
        char pattern[] = "/tmp/kavo-fuse-opt-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        testcart::GbCartBuild build;
        build.cartType = 0x19;
        build.romSizeCode = 3;
        rom = testcart::buildGbRom(build);
        testcart::writeFile(dir + "/cart.gb", rom);
        std::vector<std::string> args = {"--gb", dir + "/cart.gb", "--log", dir + "/log"};
        // The extra options go last, after the cartridge and the log.
        args.insert(args.end(), extra.begin(), extra.end());
        board = std::make_unique<testcart::BoardMount>(kAtClose, args);
    }
    ~LoggedMount() {
        // The board must be gone before its files are deleted, and a member would otherwise be
        // destroyed only after this body has run.
        board.reset();
        std::remove((dir + "/cart.gb").c_str());
        std::remove((dir + "/log").c_str());
        rmdir(dir.c_str());
    }
    // Reads the file anew on each call, so a test can look at the log while the board is still
    // mounted.
    std::string log() const { return readText(dir + "/log"); }
    // Gives the first 2048 bytes of bank n, matching the length that the tests read at 0x4000.
    std::vector<uint8_t> bank(int n) const {
        return std::vector<uint8_t>(rom.begin() + n * 0x4000, rom.begin() + n * 0x4000 + 2048);
    }
};

// For tests that open, write and close the command file themselves, because they need other flags
// or expect the close to fail.
std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>> &frames) {
    std::vector<uint8_t> all;
    for (const auto &f : frames)
        all.insert(all.end(), f.begin(), f.end());
    return all;
}

} // namespace

// Without -f the board goes to the background, and its working folder
// becomes "/": a save named relative to where it was started must still be
// written there, not at the root.
TEST(FuseBoard, ABoardInTheBackgroundWritesItsSaveWhereItWasStarted) {
    char dir[] = "/tmp/kavo-fuse-background-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string folder = dir;
    const std::string mountPoint = folder + "/mnt";
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
    testcart::GbCartBuild build;
    build.cartType = 0x1B;
    build.romSizeCode = 1;
    build.ramSizeCode = 2;
    ASSERT_TRUE(testcart::writeFile(folder + "/cart.gb", testcart::buildGbRom(build)));
    // The process number keeps the name unique, because a save written to the wrong place would
    // land in "/", which other runs share.
    const std::string saveName = "background-" + std::to_string(::getpid()) + ".sav";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The board that stays in the background inherits these descriptors. Sent to /dev/null,
        // they do not hold the test's own output open.
        const int null = ::open("/dev/null", O_WRONLY);
        // The child moves into the folder first, so "mnt", "cart.gb" and the save name are all
        // relative to it. Exit code 126 means this setup failed, and 127 that the program could
        // not be started. _exit leaves the test framework's buffers and exit handlers alone.
        if (::chdir(dir) != 0 || null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
            ::_exit(126);
        ::execl(KAVO_BOARD_PATH, "kavo-board", "mnt", "--gb", "cart.gb", "--save", saveName.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // This waits for the foreground process alone. The board itself lives on in another process
    // and is ended by the unmount further down.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The foreground process ends once the board is mounted and running.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::vector<uint8_t> ramWrite(kFrameSize, 0);
    ramWrite[kFrameGroupOffset] = GroupGb;
    ramWrite[kFrameCodeOffset] = CmdGbRamWrite;
    ramWrite[kGbAddressOffset + 1] = 0xA0;
    ramWrite[kGbLengthOffset] = 1;
    ramWrite[kGbDataOffset] = 0x5A;
    stampFrame(ramWrite.data());
    writeCommands(mountPoint + "/CMD.CMD",
                  {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                   frame(GroupGb, CmdGbBusWrite, 0x0000, 0x0A), ramWrite});
    // The save is read right after the command file closes and before the unmount. The result is
    // only stored for now, because a failing ASSERT here would leave the board mounted.
    const std::vector<uint8_t> saved = testcart::readFile(folder + "/" + saveName);
    // The wrong place is checked and cleaned up before anything is asserted, so that a failure
    // leaves no file at the root.
    const bool atRoot = ::access(("/" + saveName).c_str(), F_OK) == 0;
    std::remove(("/" + saveName).c_str());
    // No BoardMount object stands behind this mount, so the test has to unmount it itself, and
    // before the ASSERT that could end it early.
    EXPECT_EQ(std::system(("fusermount3 -u " + mountPoint).c_str()), 0);

    EXPECT_FALSE(atRoot) << "the save was written to /" << saveName;
    ASSERT_EQ(saved.size(), 0x2000u);
    EXPECT_EQ(saved[0], 0x5A);
    std::remove((folder + "/" + saveName).c_str());
    std::remove((folder + "/cart.gb").c_str());
    ::rmdir(mountPoint.c_str());
    ::rmdir(dir);
}

TEST(FuseBoard, RequireSyncActsOnlyOnDataTheDeviceWouldHaveSeen) {
    LoggedMount m({"--require-sync"});
    const std::string cmd = m.board->path("CMD.CMD");
    enum class How { CloseOnly, Fdatasync, Fsync, OpenDsync, OpenSync, OpenDirect };
    // acted says whether the bank switch must take effect. The two CloseOnly rows come after rows
    // that acted, so a dropped write shows as the bank of the row before.
    struct Case {
        const char *what;
        How how;
        bool acted;
    } cases[] = {
        {"write, fdatasync, close", How::Fdatasync, true}, {"write, close", How::CloseOnly, false},
        {"write, fsync, close", How::Fsync, true},         {"O_DSYNC handle", How::OpenDsync, true},
        {"write, close again", How::CloseOnly, false},     {"O_SYNC handle", How::OpenSync, true},
        {"O_DIRECT handle", How::OpenDirect, true},
    };
    int bankShown = 1; // MBC5 powers up with bank 1
    // Grows in every row, acted or not, so each write asks for a bank not used before. Row one
    // shows bank 2, row two asks for 3 and still shows 2, row three shows 4. The last row ends at
    // bank 8, well within the 16 there are.
    int next = 2;
    bool entered = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<uint8_t>> frames;
        // The select and init are repeated until one write has been carried out. Since the first
        // row acts, each later row sends the bank switch alone.
        if (!entered)
            frames = {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit)};
        frames.push_back(frame(GroupGb, CmdGbBusWrite, 0x2000, static_cast<uint8_t>(next)));
        const std::vector<uint8_t> all = joined(frames);
        int flags = O_WRONLY | O_CREAT | O_TRUNC;
        if (c.how == How::OpenDsync)
            flags |= O_DSYNC;
        if (c.how == How::OpenSync)
            flags |= O_SYNC;
        if (c.how == How::OpenDirect)
            flags |= O_DIRECT;
        // O_DIRECT needs an aligned buffer, and one is used in every row to keep the rows alike.
        // At most three frames go in, 1536 bytes, so 4096 is enough.
        void *aligned = nullptr;
        ASSERT_EQ(posix_memalign(&aligned, 4096, 4096), 0);
        std::memcpy(aligned, all.data(), all.size());
        const int fd = ::open(cmd.c_str(), flags, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        // The write and the close report success even in the rows whose data is dropped. Only the
        // window and the log show the difference.
        EXPECT_EQ(::write(fd, aligned, all.size()), static_cast<ssize_t>(all.size()));
        std::free(aligned);
        // The sync has to come between the write and the close, as the board decides at close
        // whether to act on the data.
        if (c.how == How::Fdatasync) {
            EXPECT_EQ(::fdatasync(fd), 0);
        }
        if (c.how == How::Fsync) {
            EXPECT_EQ(::fsync(fd), 0);
        }
        EXPECT_EQ(::close(fd), 0);
        if (c.acted) {
            bankShown = next;
            entered = true;
        }
        // Until a write has been carried out the board has no mode, and the window would read as
        // 0xFF.
        EXPECT_EQ(readDirect(m.board->path("DUMP.ROM"), 0x4000, 2048),
                  entered ? m.bank(bankShown) : std::vector<uint8_t>(2048, 0xFF));
        ++next;
    }
    const std::string log = m.log();
    size_t drops = 0;
    // Each search starts one past the last hit, so every line is counted once. Two are expected,
    // one for each CloseOnly row.
    for (size_t at = log.find("never synced; dropped"); at != std::string::npos;
         at = log.find("never synced; dropped", at + 1))
        ++drops;
    EXPECT_EQ(drops, 2u) << log;
    EXPECT_EQ(m.board->unmount(), "") << m.board->boardOutput();
}

TEST(FuseBoard, FaultsReachTheCallerAsTheKernelReportsThem) {
    {
        // Frames 1-2 enter GB mode, frame 3 switches the bank, the board
        // goes with frame 4 lost: that write's close fails, and so does
        // every access after it.
        LoggedMount m({"--disconnect-after", "3"});
        const std::string cmd = m.board->path("CMD.CMD");
        writeCommands(cmd, {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit)});
        // Written by hand and not through writeCommands, which asserts that the close succeeds.
        const std::vector<uint8_t> all = joined(
            {frame(GroupGb, CmdGbBusWrite, 0x2000, 5), frame(GroupGb, CmdGbBusWrite, 0x2000, 6)});
        const int fd = ::open(cmd.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // The write still takes all the bytes. The board meets the frames only at close, so the
        // loss can show no earlier than there.
        EXPECT_EQ(::write(fd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
        errno = 0;
        // A program that ignores the result of close() would miss the lost frame. The first frame
        // of this write was still delivered, as the third in all.
        EXPECT_EQ(::close(fd), -1);
        EXPECT_EQ(errno, EIO);
        errno = 0;
        // Opening fails already, so a caller gets no descriptor to read from.
        EXPECT_LT(::open(m.board->path("DUMP.ROM").c_str(), O_RDONLY), 0);
        EXPECT_EQ(errno, EIO);
        struct stat st;
        // Even looking up the file's attributes fails once the board is gone.
        EXPECT_NE(::stat(cmd.c_str(), &st), 0);
        EXPECT_NE(m.log().find("board gone after 3 frames; 1 frames of this write lost"),
                  std::string::npos)
            << m.log();
        // The server process outlives the board it models, so the unmount still has to succeed.
        EXPECT_EQ(m.board->unmount(), "") << m.board->boardOutput();
    }
    {
        // One read served, half of it; the next fails.
        LoggedMount m({"--fail-read-after", "1", "--short-read"});
        // The shortened read counts as the one read that is allowed: 2048 bytes asked, 1024
        // delivered.
        EXPECT_EQ(readDirect(m.board->path("V-DRIVER.DMP"), 0x8000, 2048).size(), 1024u);
        // readDirect turns an error into an empty vector and loses errno, so this read is made by
        // hand with its own aligned buffer.
        void *buffer = nullptr;
        ASSERT_EQ(posix_memalign(&buffer, 4096, 2048), 0);
        // Unlike after a disconnect, the open still works here and only the read fails.
        const int fd = ::open(m.board->path("DUMP.ROM").c_str(), O_RDONLY | O_DIRECT);
        ASSERT_GE(fd, 0);
        errno = 0;
        EXPECT_EQ(::pread(fd, buffer, 2048, 0), -1);
        EXPECT_EQ(errno, EIO);
        ::close(fd);
        std::free(buffer);
        EXPECT_EQ(m.board->unmount(), "") << m.board->boardOutput();
    }
}

TEST(FuseBoard, UsbRoundTripsAreCountedInTheLog) {
    LoggedMount m({"--usb", "high"});
    writeCommands(m.board->path("CMD.CMD"),
                  {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit)});
    // 0x18000 is 98304 bytes, or 64 KiB and a half, so this single read costs two round trips.
    // With the one for the 1024 bytes of commands the total is 3.
    EXPECT_EQ(readDirect(m.board->path("DUMP.ROM"), 0, 0x18000).size(), 0x18000u);
    EXPECT_EQ(m.board->unmount(), "") << m.board->boardOutput();
    // Read after the unmount, when the board has finished and can add nothing more to the log.
    const std::string log = m.log();
    EXPECT_NE(log.find("usb write CMD.CMD offset=0x0 length=1024: 1 round trip, total 1"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("usb read DUMP.ROM offset=0x0 length=98304: 2 round trips, total 3"),
              std::string::npos)
        << log;
    // 1024 bytes written and 98304 read make the 99328 of the summary. Its "1 writes, 1 reads"
    // counts file accesses, which is fewer than the round trips.
    EXPECT_NE(log.find("usb: 3 round trips (1 writes, 1 reads, 99328 bytes"), std::string::npos)
        << log;
}

TEST(FuseBoard, ClockOfAnMbc3CartridgePersistsInTheSaveFile) {
    char dir[] = "/tmp/kavo-fuse-clock-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string romPath = std::string(dir) + "/clock.gb";
    const std::string savePath = std::string(dir) + "/clock.sav";
    testcart::GbCartBuild build;
    // Type 0x10 is an MBC3 with clock, save memory and battery.
    build.cartType = 0x10;
    build.romSizeCode = 1;
    build.ramSizeCode = 2; // 8 KiB
    ASSERT_TRUE(testcart::writeFile(romPath, testcart::buildGbRom(build)));
    auto latchAndRead = [](testcart::BoardMount &board) {
        std::vector<uint8_t> regs;
        // Writing 0 and then 1 to 0x6000 latches the clock, so the registers read below all belong
        // to one moment. The save memory has to be opened first, because the clock shares its gate
        // and its addresses.
        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                       frame(GroupGb, CmdGbBusWrite, 0x0000, 0x0A),
                       frame(GroupGb, CmdGbBusWrite, 0x6000, 0x00),
                       frame(GroupGb, CmdGbBusWrite, 0x6000, 0x01)});
        // Writing 0x08 to 0x0C to 0x4000 puts a clock register at 0xA000 in place of a save bank:
        // seconds, minutes, hours, the low day byte, then the high day bit with the flags. The
        // first byte of each block is the value.
        for (uint8_t reg = 0x08; reg <= 0x0C; ++reg) {
            writeCommands(board.path("CMD.CMD"), {frame(GroupGb, CmdGbBusWrite, 0x4000, reg)});
            regs.push_back(readDirect(board.path("DUMP.ROM"), 0xA000, 512).at(0));
        }
        return regs;
    };
    {
        testcart::BoardMount board(
            kAtClose, {"--gb", romPath, "--save", savePath, "--clock-epoch", "1000000"});
        // With no save file yet, the clock starts from zero at the given epoch.
        EXPECT_EQ(latchAndRead(board), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
        EXPECT_EQ(board.unmount(), "") << board.boardOutput();
    }
    // The save memory is followed by 48 bytes for the clock, and these carry the time from one
    // mount to the next.
    EXPECT_EQ(testcart::readFile(savePath).size(), 0x2000u + 48);
    {
        // Three days, four hours and seven seconds later.
        testcart::BoardMount board(kAtClose, {"--gb", romPath, "--save", savePath, "--clock-epoch",
                                              std::to_string(1000000 + 3 * 86400 + 4 * 3600 + 7)});
        // The second epoch is 273607 seconds later: 3 x 86400 + 4 x 3600 + 7. In register order
        // that reads 7 seconds, 0 minutes, 4 hours, 3 days, with no flags. The time passes through
        // the option, without any waiting.
        EXPECT_EQ(latchAndRead(board), (std::vector<uint8_t>{7, 0, 4, 3, 0}));
        EXPECT_EQ(board.unmount(), "") << board.boardOutput();
    }
    std::remove(romPath.c_str());
    std::remove(savePath.c_str());
    rmdir(dir);
}

namespace {

// One cartridge of a swap test, as the board's command line names it.
struct SwapCart {
    bool gba = false;
    std::string rom;
    std::string save;
    std::vector<uint8_t> romBytes;
};

// The GBA counterpart of frame(), with a 32-bit address and a 16-bit length, low bytes first. Data
// must fit behind kGbaDataOffset.
std::vector<uint8_t> gbaFrame(uint8_t code, uint32_t address, uint16_t length,
                              const std::vector<uint8_t> &data = {}) {
    std::vector<uint8_t> f(kFrameSize, 0);
    f[kFrameGroupOffset] = GroupGba;
    f[kFrameCodeOffset] = code;
    for (int i = 0; i < 4; ++i)
        f[kGbaAddressOffset + i] = static_cast<uint8_t>(address >> (8 * i));
    f[kGbaLengthOffset] = static_cast<uint8_t>(length);
    f[kGbaLengthOffset + 1] = static_cast<uint8_t>(length >> 8);
    std::copy(data.begin(), data.end(), f.begin() + kGbaDataOffset);
    stampFrame(f.data());
    return f;
}

// The first 2 KiB of the ROM, as a dump starts: the edge chosen and set up
// again, as every run of the program does.
std::vector<uint8_t> romHead(testcart::BoardMount &board, const SwapCart &cart) {
    // A GBA cartridge also needs its ROM address set, because the window starts from there. On GB,
    // offset 0 shows bank 0 without a bank write.
    if (cart.gba)
        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGba), gbaFrame(CmdGbaInit, 0, 0),
                       gbaFrame(CmdGbaRomAddress, 0, 0)});
    else
        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit)});
    return readDirect(board.path("DUMP.ROM"), 0, 2048);
}

void writeSave(testcart::BoardMount &board, const SwapCart &cart,
               const std::vector<uint8_t> &bytes) {
    // Both branches store at the start of the save memory, and the caller checks the result in the
    // save file.
    if (cart.gba) {
        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGba), gbaFrame(CmdGbaInit, 0, 0),
                       gbaFrame(CmdGbaSramWrite, 0, static_cast<uint16_t>(bytes.size()), bytes)});
        return;
    }
    std::vector<uint8_t> ramWrite(kFrameSize, 0);
    ramWrite[kFrameGroupOffset] = GroupGb;
    ramWrite[kFrameCodeOffset] = CmdGbRamWrite;
    ramWrite[kGbAddressOffset + 1] = 0xA0;
    // Only the low length byte is set for GB, so the data must stay at 255 bytes or fewer. The
    // tests here pass three at most.
    ramWrite[kGbLengthOffset] = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), ramWrite.begin() + kGbDataOffset);
    stampFrame(ramWrite.data());
    writeCommands(board.path("CMD.CMD"), {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                                          frame(GroupGb, CmdGbBusWrite, 0x0000, 0x0A), ramWrite});
}

// Takes the bytes by value, so the caller's image stays as it was. The head must not be longer
// than the image.
std::vector<uint8_t> withHead(std::vector<uint8_t> bytes, const std::vector<uint8_t> &head) {
    std::copy(head.begin(), head.end(), bytes.begin());
    return bytes;
}

} // namespace

// SIGUSR1 swaps the cartridge under the same mount: the window reads the
// cartridge now in the slot, a save write reaches that cartridge's file
// alone, and the second signal brings back the first cartridge with the save
// it had.
TEST(FuseBoard, ASignalSwapsTheCartridgeWhileTheBoardStaysMounted) {
    char pattern[] = "/tmp/kavo-fuse-swap-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    testcart::GbCartBuild gb;
    gb.cartType = 0x1B; // MBC5 + RAM + battery
    gb.romSizeCode = 2;
    gb.ramSizeCode = 3; // 32 KiB
    gb.title = "FIRST";
    SwapCart first{false, dir + "/first.gb", dir + "/first.sav", testcart::buildGbRom(gb)};
    // The same build settings are used again with another title and seed, so the two ROMs differ
    // and a missed swap shows up in romHead().
    gb.title = "SECOND";
    gb.seed = 7;
    SwapCart secondGb{false, dir + "/second.gb", dir + "/second.sav", testcart::buildGbRom(gb)};
    testcart::GbaCartBuild gba;
    gba.romSize = 1u << 20;
    // Both second cartridges use the same save path. That works because each row rewrites the file
    // before its board starts and only one of them is in use at a time.
    SwapCart secondGba{true, dir + "/second.gba", dir + "/second.sav", testcart::buildGbaRom(gba)};
    for (const SwapCart *cart : {&first, &secondGb, &secondGba})
        ASSERT_TRUE(testcart::writeFile(cart->rom, cart->romBytes));

    // next is a reference to one of the cartridges above, so these must outlive the table.
    const struct {
        const char *what;
        const SwapCart &next;
        std::vector<std::string> nextArgs;
    } cases[] = {
        {"GB to GB", secondGb, {"--next-gb", secondGb.rom, "--next-save", secondGb.save}},
        {"GB to GBA",
         secondGba,
         {"--next-gba", secondGba.rom, "--next-save-type", "sram", "--next-save", secondGba.save}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The second cartridge's save exists already: the board must start
        // it from its file, not from nothing.
        const std::vector<uint8_t> firstSave(0x8000, 0xA5);
        // The two saves are filled with different bytes, so one written to the wrong file or
        // started empty cannot pass for the right one. 0x8000 is the 32 KiB that ramSizeCode 3
        // stands for.
        const std::vector<uint8_t> nextSave(0x8000, 0x5A);
        ASSERT_TRUE(testcart::writeFile(first.save, firstSave));
        ASSERT_TRUE(testcart::writeFile(c.next.save, nextSave));
        // The first cartridge goes in with the usual options and the second with the --next ones.
        // The board knows both from the start, and the signal only changes which is in the slot.
        std::vector<std::string> args = {"--gb", first.rom, "--save", first.save};
        args.insert(args.end(), c.nextArgs.begin(), c.nextArgs.end());
        testcart::BoardMount board(kAtClose, args);

        writeSave(board, first, {0x11, 0x22, 0x33});
        const std::vector<uint8_t> firstWritten = withHead(firstSave, {0x11, 0x22, 0x33});
        // The whole file is compared: three new bytes, then 0xA5 from the old file. This fails if
        // the board did not start from the existing save.
        ASSERT_EQ(testcart::readFile(first.save), firstWritten);

        board.swapCartridge();
        EXPECT_EQ(romHead(board, c.next),
                  std::vector<uint8_t>(c.next.romBytes.begin(), c.next.romBytes.begin() + 2048));
        writeSave(board, c.next, {0x44, 0x55});
        const std::vector<uint8_t> nextWritten = withHead(nextSave, {0x44, 0x55});
        EXPECT_EQ(testcart::readFile(c.next.save), nextWritten);
        // The write to the second cartridge must leave the first one's file alone.
        EXPECT_EQ(testcart::readFile(first.save), firstWritten);

        // The same signal serves both ways: the first takes out the starting cartridge, and the
        // second puts it back.
        board.swapCartridge();
        EXPECT_EQ(romHead(board, first),
                  std::vector<uint8_t>(first.romBytes.begin(), first.romBytes.begin() + 2048));
        // Written on top of what the first cartridge held before the swaps.
        writeSave(board, first, {0x66});
        EXPECT_EQ(board.unmount(), "") << board.boardOutput();
        // Only the first byte is new. 0x22 and 0x33 have to survive from the write made before the
        // swaps, so the expected file starts 0x66, 0x22, 0x33 and goes on with 0xA5.
        EXPECT_EQ(testcart::readFile(first.save), withHead(firstWritten, {0x66}));
        // Checked again after the second swap and the unmount, neither of which may change the
        // cartridge that is out of the slot.
        EXPECT_EQ(testcart::readFile(c.next.save), nextWritten);
    }
    // The shared save path is removed twice. The second attempt finds nothing, and its result is
    // ignored.
    for (const SwapCart *cart : {&first, &secondGb, &secondGba}) {
        std::remove(cart->rom.c_str());
        std::remove(cart->save.c_str());
    }
    ::rmdir(dir.c_str());
}
