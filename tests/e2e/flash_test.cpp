// GB flash writes end to end: erase, program through the board's enciphered
// write frames, then a dump compared with the file; Cancel ending a write
// whose chip never finishes erasing, and doing nothing anywhere else.
#include "board_mount.h"
#include "cart_builder.h"
#include "device/bus_access.h"
#include "device/device_link.h"
#include "e2e_support.h"
#include "session/flash_probe.h"
#include "worker/famicom_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace testcart;
using e2e::prepare;
using e2e::TempDir;
using e2e::WorkerProbe;

namespace {

struct FlashCase {
    const char *name;
    int width;          // chip data width: 8 or 16
    uint32_t chipBytes; // chip size
    const char *script; // banking used to program it
    uint8_t cartType;   // header of the image written
    uint8_t romSizeCode;
    uint32_t trim; // bytes cut from the image's end: a last bank written in part
};

// Test names show the case, not its bytes.
void PrintTo(const FlashCase &c, std::ostream *os) {
    *os << c.name;
}

const FlashCase kFlashCases[] = {
    {"mbc5_8bit", 8, 4u << 20, "gb_mbc5.nut", 0x19, 5, 0},
    {"mbc5_16bit", 16, 4u << 20, "gb_mbc5.nut", 0x19, 5, 0},
    {"mbc3_16bit_partial_bank", 16, 8u << 20, "gb_mbc3.nut", 0x11, 4, 1000},
    {"mbc1_8bit", 8, 8u << 20, "gb_mbc1.nut", 0x01, 3, 0},
    {"mbc0_8bit", 8, 1u << 20, "gb_mbc0.nut", 0x00, 0, 0},
};

class GbFlash : public ::testing::TestWithParam<FlashCase> {};

TEST_P(GbFlash, WritesTheFileThatADumpReadsBack) {
    const FlashCase &c = GetParam();
    TempDir tmp;
    GbCartBuild oldBuild;
    oldBuild.cartType = 0x19;
    oldBuild.romSizeCode = 5;
    oldBuild.seed = 99;
    // The chip starts with other content, so a missing erase shows.
    ASSERT_TRUE(writeFile(tmp.path("old.gb"), buildGbRom(oldBuild)));
    GbCartBuild build;
    build.cartType = c.cartType;
    build.romSizeCode = c.romSizeCode;
    build.seed = 5;
    std::vector<uint8_t> image = buildGbRom(build);
    // The cartridge's bank register shares the write strobe with the chip:
    // programming bank 0 leaves in it what was written last at 0x2FFF and
    // 0x3FFF. Make that a bank away from 1, with bit 8 set, so a script that
    // does not set the whole register again lands the next bank elsewhere.
    image[0x2FFF] = 0x07;
    image[0x3FFF] = 0x01;
    const size_t fullSize = image.size();
    image.resize(fullSize - c.trim);
    ASSERT_TRUE(writeFile(tmp.path("new.gb"), image));

    BoardMount board({"--gb-flash", std::to_string(c.chipBytes), "--flash-width",
                      std::to_string(c.width), "--rom", tmp.path("old.gb"), "--erase-ms", "50"});
    board.setDrivesEnv();
    FamicomThread worker;
    WorkerProbe probe(worker);

    // The settings' ROM size is not what a flash write goes by: the file is.
    prepare(worker, OpGbFlashRom, c.script, tmp.path("new.gb"), 32768, 8192);
    worker.flash16Bit = c.width == 16 ? 1 : 0;
    ASSERT_TRUE(probe.run()) << probe.text();
    EXPECT_EQ(worker.romSize, static_cast<int>(image.size()));
    const QStringList lines = probe.lines();
    EXPECT_LT(lines.indexOf(QStringLiteral("Erase flash chip finish.")),
              lines.indexOf(QStringLiteral("Start flash ROM...")));

    // The cartridge banks like MBC5, whatever script programmed it.
    prepare(worker, OpGbDumpRom, "gb_mbc5.nut", tmp.path("dump.gb"), static_cast<int>(fullSize),
            8192);
    ASSERT_TRUE(probe.run()) << probe.text();
    std::vector<uint8_t> expected = image;
    expected.resize(fullSize, 0xFF); // erased, never programmed
    EXPECT_EQ(readFile(tmp.path("dump.gb")), expected);
}

INSTANTIATE_TEST_SUITE_P(Chips, GbFlash, ::testing::ValuesIn(kFlashCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GbFlashCancel, EndsAWriteWhoseChipNeverErases) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x19;
    build.romSizeCode = 2;
    ASSERT_TRUE(writeFile(tmp.path("old.gb"), buildGbRom(build)));
    build.seed = 4;
    ASSERT_TRUE(writeFile(tmp.path("new.gb"), buildGbRom(build)));
    BoardMount board({"--gb-flash", std::to_string(1u << 20), "--flash-width", "8", "--rom",
                      tmp.path("old.gb"), "--erase-ms", "600000"});
    board.setDrivesEnv();
    FamicomThread worker;
    WorkerProbe probe(worker);

    prepare(worker, OpGbFlashRom, "gb_mbc5.nut", tmp.path("new.gb"), 32768, 8192);
    worker.flash16Bit = 0;
    probe.start();
    ASSERT_TRUE(probe.waitForLine(QStringLiteral("Start erase flash chip..."), 60000))
        << probe.text();
    worker.canceled();
    EXPECT_FALSE(probe.finish());
    EXPECT_EQ(probe.outcomes(), 1);
    const QStringList lines = probe.lines();
    EXPECT_FALSE(lines.contains(QStringLiteral("Erase flash chip finish."))) << probe.text();
    EXPECT_FALSE(lines.contains(QStringLiteral("Start flash ROM..."))) << probe.text();
}

// Cancel acts in the erase waits alone: pressing Cancel during a dump, or
// during the program that follows the erase, does nothing, and the run ends
// as it would have.
TEST(GbCancel, PressingCancelDuringADumpOrAProgramDoesNothing) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x19;
    build.romSizeCode = 5; // 1 MiB
    const std::vector<uint8_t> rom = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("rom.gb"), rom));
    {
        SCOPED_TRACE("dump");
        BoardMount board({"--gb", tmp.path("rom.gb"), "--usb", "full"});
        board.setDrivesEnv();
        FamicomThread worker;
        WorkerProbe probe(worker);
        prepare(worker, OpGbDumpRom, "gb_mbc5.nut", tmp.path("dump.gb"), 1 << 20, 8192);
        probe.start();
        ASSERT_TRUE(probe.waitForLine(QStringLiteral("Start dump rom..."), 60000)) << probe.text();
        worker.canceled();
        EXPECT_TRUE(probe.finish()) << probe.text();
        EXPECT_TRUE(probe.lines().contains(QStringLiteral("Dump rom finish."))) << probe.text();
        EXPECT_EQ(readFile(tmp.path("dump.gb")), rom);
    }
    {
        SCOPED_TRACE("flash program");
        BoardMount board({"--gb-flash", std::to_string(1u << 20), "--flash-width", "8", "--usb",
                          "full", "--erase-ms", "20"});
        board.setDrivesEnv();
        FamicomThread worker;
        WorkerProbe probe(worker);
        prepare(worker, OpGbFlashRom, "gb_mbc5.nut", tmp.path("rom.gb"), 32768, 8192);
        worker.flash16Bit = 0;
        probe.start();
        ASSERT_TRUE(probe.waitForLine(QStringLiteral("Start flash ROM..."), 60000)) << probe.text();
        worker.canceled();
        EXPECT_TRUE(probe.finish()) << probe.text();
        EXPECT_TRUE(probe.lines().contains(QStringLiteral("Flash ROM finish."))) << probe.text();
    }
}

// A file larger than the chip would wrap round and be programmed over its
// own start. It is refused before the chip is touched.
TEST(GbFlashTooLarge, IsRefusedBeforeTheChipIsErased) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x19;
    build.romSizeCode = 5; // 1 MiB: the chip's old content
    const std::vector<uint8_t> old = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("old.gb"), old));
    build.romSizeCode = 6; // 2 MiB
    build.seed = 4;
    ASSERT_TRUE(writeFile(tmp.path("new.gb"), buildGbRom(build)));
    for (int width : {8, 16}) {
        SCOPED_TRACE(width);
        BoardMount board({"--gb-flash", std::to_string(1u << 20), "--flash-width",
                          std::to_string(width), "--rom", tmp.path("old.gb"), "--erase-ms", "50"});
        board.setDrivesEnv();
        FamicomThread worker;
        WorkerProbe probe(worker);

        prepare(worker, OpGbFlashRom, "gb_mbc5.nut", tmp.path("new.gb"), 32768, 8192);
        // The preparation's query, once: its answer goes to the run.
        ASSERT_NE(findDevice(0), 0);
        ASSERT_NE(enterGbMode(), 0);
        QStringList said;
        const FlashChipAnswer chip =
            queryGbFlashChip([&said](const QString &line) { said << line; });
        EXPECT_EQ(chip.flash16Bit, width == 16 ? 1 : 0);
        EXPECT_EQ(chip.bytes, 1 << 20);
        EXPECT_EQ(said.value(0), width == 16 ? QStringLiteral("Flash chip is 16bit width")
                                             : QStringLiteral("Flash chip is 8bit width"));
        worker.flash16Bit = chip.flash16Bit;
        worker.prepared.flashChipBytes = chip.bytes;
        EXPECT_FALSE(probe.run());
        const QStringList lines = probe.lines();
        EXPECT_TRUE(lines.contains(QStringLiteral(
            "The file (2097152 bytes) is larger than the flash chip (1048576 bytes).")))
            << probe.text();
        EXPECT_FALSE(lines.contains(QStringLiteral("Start erase flash chip..."))) << probe.text();

        prepare(worker, OpGbDumpRom, "gb_mbc5.nut", tmp.path("dump.gb"), 1 << 20, 8192);
        ASSERT_TRUE(probe.run()) << probe.text();
        EXPECT_EQ(readFile(tmp.path("dump.gb")), old);
    }
}

} // namespace
