// The device layer over the emulated board held in memory: discovery and
// whole dumps run the real frames against the board model, with no file
// system in between.
#include "memory_board.h"

#include "cart_builder.h"
#include "device/bus_access.h"
#include "device/device_link.h"
#include "device/transfers.h"
#include "gb_mgba_cart.h"
#include "gba_cart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The firmware string set here is the one discovery must read back into
// deviceLink().deviceFirmware. An image that create refuses is reported with its own error text.
std::unique_ptr<board::Board> gbBoard(const Bytes &rom) {
    std::string error;
    auto cart = board::MgbaGbCart::create(rom, error);
    EXPECT_NE(cart, nullptr) << error;
    return std::make_unique<board::Board>(std::move(cart), "KDX_PCB02_FW303");
}

// The cart carries no save memory, since the GBA parts of these tests only read ROM.
std::unique_ptr<board::Board> gbaBoard(const Bytes &rom) {
    auto cart = std::make_unique<board::GbaCart>(
        rom, board::GbaSaveType::None, board::systemClock(), std::chrono::milliseconds(0));
    return std::make_unique<board::Board>(std::move(cart), "KDX_PCB02_FW303");
}

class OnMemoryBoard : public ::testing::Test {
protected:
    // The link state is global and outlives the fixture. Resetting it keeps a drive found by one
    // test from being used by the next one.
    void TearDown() override { deviceLink() = DeviceLink{}; }
};

TEST_F(OnMemoryBoard, DiscoveryFindsTheBoardAndReadsTheHeaders) {
    testcart::GbCartBuild gb;
    gb.title = "MEMORY GB";
    gb.cartType = 0x1B; // MBC5 + RAM + battery
    gb.romSizeCode = 0x02;
    gb.ramSizeCode = 0x03;
    const Bytes gbRom = testcart::buildGbRom(gb);
    {
        // The enclosing block ends this board's lifetime before the GBA board below is built, so
        // the second findDevice meets only the new one.
        testsupport::MemoryBoard board(gbBoard(gbRom), 'G', "MEMBOARD");
        ASSERT_EQ(findDevice(0), 1);
        EXPECT_EQ(deviceLink().deviceLetter, 'G');
        EXPECT_STREQ(deviceLink().driverLabel, "MEMBOARD");
        EXPECT_STREQ(reinterpret_cast<const char *>(deviceLink().deviceFirmware),
                     "KDX_PCB02_FW303");
        // Mode entry sends two frames, select and init, in one write, yet reports 512, the size of
        // a single frame.
        ASSERT_EQ(enterGbMode(), 512);
        // The Game Boy cartridge header occupies 0x100 to 0x14F, which is 0x50 bytes.
        Bytes header(0x50, 0);
        ASSERT_EQ(readGbBus(0x100, header.data(), 0x50), 0x50);
        EXPECT_TRUE(std::equal(header.begin(), header.end(), gbRom.begin() + 0x100));
    }

    testcart::GbaCartBuild gba;
    gba.romSize = 1u << 20;
    const Bytes gbaRom = testcart::buildGbaRom(gba);
    testsupport::MemoryBoard board(gbaBoard(gbaRom));
    ASSERT_EQ(findDevice(0), 1);
    ASSERT_EQ(enterGbaMode(), 512);
    Bytes header(0xC0, 0);
    ASSERT_EQ(readGbaRom(0, header.data(), 0xC0), 0xC0);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), gbaRom.begin()));
}

TEST_F(OnMemoryBoard, WholeDumpsEqualTheImage) {
    testcart::GbCartBuild gb;
    gb.cartType = 0x19;    // MBC5
    gb.romSizeCode = 0x03; // 256 KiB, 16 banks
    const Bytes gbRom = testcart::buildGbRom(gb);
    {
        testsupport::MemoryBoard board(gbBoard(gbRom));
        ASSERT_EQ(findDevice(0), 1);
        ASSERT_EQ(enterGbMode(), 512);
        Bytes dump(gbRom.size(), 0);
        // Bank 0 is fixed at 0x0000 to 0x3FFF, so it is read without a bank switch, and the loop
        // starts at bank 1.
        ASSERT_EQ(readGbBus(0, dump.data(), 0x4000), 0x4000);
        for (uint32_t bank = 1; bank < gbRom.size() / 0x4000; ++bank) {
            // On an MBC5 a write to 0x2000 sets the low eight bits of the ROM bank. Banks here go
            // up to 15, so the ninth bit, set through 0x3000, stays untouched.
            const uint32_t address = 0x2000;
            ASSERT_EQ(writeGbBytes(&address, &bank, 1), 512) << "bank " << bank;
            // The selected bank appears at 0x4000 whatever its number, while its place in the dump
            // moves: bank 15 lands at 0x3C000.
            ASSERT_EQ(readGbBus(0x4000, dump.data() + bank * 0x4000, 0x4000), 0x4000);
        }
        EXPECT_TRUE(dump == gbRom) << "GB dump differs from the image";
        // For 16 banks this is 1 + 16 - 1 = 16 writes. The bus reads add none, so a read that
        // began to send commands would show up here.
        EXPECT_EQ(board.commandWrites().size(), 1 + gbRom.size() / 0x4000 - 1)
            << "mode entry in one write, then one bank switch per bank";
    }

    testcart::GbaCartBuild gba;
    gba.romSize = 2u << 20;
    const Bytes gbaRom = testcart::buildGbaRom(gba);
    testsupport::MemoryBoard board(gbaBoard(gbaRom));
    ASSERT_EQ(findDevice(0), 1);
    ASSERT_EQ(enterGbaMode(), 512);
    Bytes dump(gbaRom.size(), 0);
    // 2 MiB in steps of 0x20000 makes 16 reads. The second one starts at byte 0x20000 and is asked
    // for as 0x10000.
    for (uint32_t at = 0; at < gbaRom.size(); at += 0x20000) {
        // The board takes the address in halfwords.
        ASSERT_EQ(readGbaRom(at >> 1, dump.data() + at, 0x20000), 0x20000) << "at " << at;
    }
    EXPECT_TRUE(dump == gbaRom) << "GBA dump differs from the image";
}

// The board pulled out: discovery finds nothing, and nothing is sent.
TEST_F(OnMemoryBoard, AnUnpluggedBoardTakesNoCommands) {
    testsupport::MemoryBoard board(gbBoard(testcart::buildGbRom({})));
    ASSERT_EQ(findDevice(0), 1);
    // Pulled after discovery, so the link still describes a found board, and each later call has
    // to notice the loss for itself.
    board.unplug();
    EXPECT_EQ(enterGbMode(), 0);
    uint8_t dst[16];
    EXPECT_EQ(readGbBus(0, dst, sizeof dst), 0);
    EXPECT_TRUE(board.commandWrites().empty());
    EXPECT_EQ(findDevice(0), 0);
}

} // namespace
