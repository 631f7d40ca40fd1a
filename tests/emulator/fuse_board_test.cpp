// kavo-board mounted for real: frames written with write(), answers read with
// O_DIRECT, clean unmount.
#include "board_mount.h"
#include "cart_builder.h"
#include "frames.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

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

void writeCommands(const std::string &path, const std::vector<std::vector<uint8_t>> &frames) {
    std::vector<uint8_t> all;
    for (const auto &f : frames)
        all.insert(all.end(), f.begin(), f.end());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    ASSERT_EQ(::close(fd), 0);
}

std::vector<uint8_t> readDirect(const std::string &path, off_t offset, size_t len) {
    void *buffer = nullptr;
    if (posix_memalign(&buffer, 4096, len) != 0)
        return {};
    std::vector<uint8_t> out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECT);
    if (fd >= 0) {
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
    testcart::GbCartSpec spec;
    spec.cartType = 0x19;
    spec.romSizeCode = 3;
    const std::vector<uint8_t> rom = testcart::buildGbRom(spec);
    ASSERT_TRUE(testcart::writeFile(romPath, rom));
    {
        testcart::BoardMount board({"--gb", romPath}, "KAVOTEST");
        const std::vector<uint8_t> id = readDirect(board.path("V-DRIVER.DMP"), 0x8000, 2048);
        ASSERT_EQ(id.size(), 2048u);
        EXPECT_STREQ(reinterpret_cast<const char *>(id.data()), "KDX_PCB02_FW303");

        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                       frame(GroupGb, CmdGbBusWrite, 0x2000, 0x0B)});
        EXPECT_EQ(readDirect(board.path("DUMP.ROM"), 0x4000, 0x4000),
                  std::vector<uint8_t>(rom.begin() + 0xB * 0x4000, rom.begin() + 0xC * 0x4000));
        writeCommands(board.path("CMD.CMD"), {frame(GroupGb, CmdGbBusWrite, 0x2000, 0x03)});
        EXPECT_EQ(readDirect(board.path("DUMP.ROM"), 0x4000, 2048),
                  std::vector<uint8_t>(rom.begin() + 3 * 0x4000, rom.begin() + 3 * 0x4000 + 2048));

        // A write far past any request is refused, and the board lives on.
        const int fd = ::open(board.path("CMD.CMD").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        errno = 0;
        EXPECT_EQ(::pwrite(fd, "x", 1, off_t{1} << 40), -1);
        EXPECT_EQ(errno, EFBIG);
        ::close(fd);
        EXPECT_EQ(readDirect(board.path("DUMP.ROM"), 0x4000, 2048).size(), 2048u);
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
    testcart::GbCartSpec spec;
    spec.cartType = 0x1B;
    spec.romSizeCode = 1;
    spec.ramSizeCode = 2; // 8 KiB
    ASSERT_TRUE(testcart::writeFile(romPath, testcart::buildGbRom(spec)));
    {
        testcart::BoardMount board({"--gb", romPath, "--save", savePath});
        std::vector<uint8_t> ramWrite(kFrameSize, 0);
        ramWrite[kFrameGroupOffset] = GroupGb;
        ramWrite[kFrameCodeOffset] = CmdGbRamWrite;
        ramWrite[kGbAddressOffset + 1] = 0xA0; // 0xA000
        ramWrite[kGbLengthOffset] = 3;
        ramWrite[kGbDataOffset] = 0x11;
        ramWrite[kGbDataOffset + 1] = 0x22;
        ramWrite[kGbDataOffset + 2] = 0x33;
        stampFrame(ramWrite.data());
        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                       frame(GroupGb, CmdGbBusWrite, 0x0000, 0x0A), ramWrite});
        const std::vector<uint8_t> saved = testcart::readFile(savePath);
        ASSERT_EQ(saved.size(), 0x2000u);
        EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 3),
                  (std::vector<uint8_t>{0x11, 0x22, 0x33}));
        EXPECT_EQ(board.unmount(), "") << board.boardOutput();
    }
    // A second mount starts from the file.
    {
        testcart::BoardMount board({"--gb", romPath, "--save", savePath});
        writeCommands(board.path("CMD.CMD"),
                      {frame(GroupBoard, CmdSelectGb), frame(GroupGb, CmdGbInit),
                       frame(GroupGb, CmdGbBusWrite, 0x0000, 0x0A)});
        EXPECT_EQ(readDirect(board.path("DUMP.ROM"), 0xA000, 2048).at(2), 0x33);
    }
    std::remove(romPath.c_str());
    std::remove(savePath.c_str());
    rmdir(dir);
}
