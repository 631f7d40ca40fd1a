// The GBA cartridge: the ROM window from a halfword address, open bus, and
// the five save memories through their commands.
#include "cart_builder.h"
#include "frame_builder.h"
#include "gba_cart.h"

#include <gtest/gtest.h>

using namespace frametest;

namespace {

struct FakeClock {
    std::chrono::steady_clock::time_point now{};
};

struct GbaBoard {
    FakeClock time;
    std::vector<uint8_t> rom;
    board::GbaCart *cart = nullptr;
    std::unique_ptr<board::Board> board;

    GbaBoard(uint32_t romSize, board::GbaSaveType type) {
        testcart::GbaCartBuild build;
        build.romSize = romSize;
        rom = testcart::buildGbaRom(build);
        auto made = std::make_unique<board::GbaCart>(
            rom, type, [this] { return time.now; }, std::chrono::milliseconds(100));
        cart = made.get();
        board = std::make_unique<board::Board>(std::move(made), "T");
        enterGba(*board);
    }
    std::vector<uint8_t> readRom(uint32_t halfwordAddress, size_t len) {
        send(*board, gba(CmdGbaRomAddress, halfwordAddress, 0));
        return window(*board, 0, len);
    }
    // Reads as the program does: one command and one reply per 4096 bytes.
    std::vector<uint8_t> readSave(uint8_t code, uint32_t address, uint32_t len) {
        std::vector<uint8_t> out;
        for (uint32_t at = 0; at < len; at += 4096) {
            const uint32_t n = std::min<uint32_t>(4096, len - at);
            send(*board, gba(code, address + at, static_cast<uint16_t>(n)));
            const std::vector<uint8_t> part = replyBytes(*board, n);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    void writeSave(uint8_t code, uint32_t address, const std::vector<uint8_t> &data) {
        std::vector<Frame> frames;
        for (uint32_t at = 0; at < data.size(); at += 256) {
            const uint32_t n = std::min<uint32_t>(256, static_cast<uint32_t>(data.size()) - at);
            frames.push_back(gba(code, address + at, static_cast<uint16_t>(n),
                                 std::vector<uint8_t>(data.begin() + at, data.begin() + at + n)));
        }
        send(*board, frames);
    }
};

} // namespace

TEST(GbaCart, WindowServesBytesFromTwiceTheHalfwordAddress) {
    GbaBoard g(24u << 20, board::GbaSaveType::None);
    EXPECT_EQ(g.readRom(0, 0x200), std::vector<uint8_t>(g.rom.begin(), g.rom.begin() + 0x200));
    // Halfword 0x900000 is byte 18 MiB: beyond what a byte address in 24
    // bits could reach.
    const uint32_t halfword = 0x900000;
    EXPECT_EQ(g.readRom(halfword, 0x100000),
              std::vector<uint8_t>(g.rom.begin() + 2 * halfword,
                                   g.rom.begin() + 2 * halfword + 0x100000));
    // The window goes on at any offset from the address last given.
    send(*g.board, gba(CmdGbaRomAddress, 0x1000, 0));
    EXPECT_EQ(window(*g.board, 0x400, 0x400),
              std::vector<uint8_t>(g.rom.begin() + 0x2400, g.rom.begin() + 0x2800));
}

TEST(GbaCart, PastTheEndEachHalfwordReadsItsOwnAddress) {
    GbaBoard g(1u << 20, board::GbaSaveType::None);
    const std::vector<uint8_t> tail = g.readRom(0x7FFFE, 8); // last 4 ROM bytes, then open bus
    EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.begin() + 4),
              std::vector<uint8_t>(g.rom.end() - 4, g.rom.end()));
    EXPECT_EQ(std::vector<uint8_t>(tail.begin() + 4, tail.end()),
              (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x00})); // halfwords 0x80000, 0x80001
    const std::vector<uint8_t> far = g.readRom(0xABCDEF, 2);
    EXPECT_EQ(far, (std::vector<uint8_t>{0xEF, 0xCD}));
}

TEST(GbaCart, SramRoundTripAndMirror) {
    GbaBoard g(1u << 20, board::GbaSaveType::Sram);
    const std::vector<uint8_t> image = testcart::buildSaveImage(0x8000, 1);
    g.writeSave(CmdGbaSramWrite, 0, image);
    EXPECT_EQ(g.readSave(CmdGbaSramRead, 0, 0x8000), image);
    EXPECT_EQ(g.readSave(CmdGbaSramRead, 0x8000, 16),
              std::vector<uint8_t>(image.begin(), image.begin() + 16));
    EXPECT_EQ(g.cart->saveImage(), image);
}

TEST(GbaCart, FlashSavesProgramAfterEraseAndOnlyClearBits) {
    struct Case {
        board::GbaSaveType type;
        uint8_t readCode;
        uint8_t writeCode;
        uint32_t size;
    } cases[] = {
        {board::GbaSaveType::Flash64, CmdGbaFlash64Read, CmdGbaFlash64Write, 0x10000},
        {board::GbaSaveType::Flash128, CmdGbaFlash128Read, CmdGbaFlash128Write, 0x20000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        GbaBoard g(1u << 20, c.type);
        const std::vector<uint8_t> image = testcart::buildSaveImage(c.size, c.size);
        g.writeSave(c.writeCode, 0, image);
        EXPECT_EQ(g.readSave(c.readCode, 0, c.size), image);
        EXPECT_EQ(g.cart->saveImage(), image);

        // Writing again without an erase can only clear bits.
        g.writeSave(c.writeCode, 0, std::vector<uint8_t>(16, 0x0F));
        std::vector<uint8_t> anded(image.begin(), image.begin() + 16);
        for (uint8_t &b : anded)
            b &= 0x0F;
        EXPECT_EQ(g.readSave(c.readCode, 0, 16), anded);

        send(*g.board, gba(CmdGbaSaveErase, 0, 0));
        EXPECT_NE(g.readSave(CmdGbaSramRead, 0, 10)[0], 0xFF); // the program's poll
        g.time.now += std::chrono::milliseconds(100);
        EXPECT_EQ(g.readSave(c.readCode, 0, c.size), std::vector<uint8_t>(c.size, 0xFF));
    }
}

TEST(GbaCart, Flash128BankByteSelectsTheUpperHalf) {
    GbaBoard g(1u << 20, board::GbaSaveType::Flash128);
    g.writeSave(CmdGbaFlash128Write, 0x10000, std::vector<uint8_t>(256, 0x5A));
    EXPECT_EQ(g.cart->saveImage()[0x10000], 0x5A);
    EXPECT_EQ(g.cart->saveImage()[0x00000], 0xFF);
    EXPECT_EQ(g.readSave(CmdGbaFlash128Read, 0x10000, 4), std::vector<uint8_t>(4, 0x5A));
    EXPECT_EQ(g.readSave(CmdGbaFlash128Read, 0x00000, 4), std::vector<uint8_t>(4, 0xFF));
}

TEST(GbaCart, EepromsAnswerTheOtherAddressWidthAsTheSerialProtocolMakesThem) {
    // Each case: the chip, a write (code, byte address, 256 bytes of seed),
    // then a read (code, byte address, length) and what it must show, given
    // as offsets into the chip's cells after the write (-1: 0xFF).
    const std::vector<uint8_t> image4k = testcart::buildSaveImage(512, 4);
    const std::vector<uint8_t> image64k = testcart::buildSaveImage(8192, 64);
    struct Case {
        const char *what;
        board::GbaSaveType type;
        uint8_t readCode;
        uint32_t readAt;
        std::vector<int> expectCells; // per byte read: chip cell index, or -1 for 0xFF
    };
    auto cells = [](int from, int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i)
            v.push_back(from + i);
        return v;
    };
    const Case cases[] = {
        {"4k chip, own width", board::GbaSaveType::Eeprom4k, CmdGbaEeprom4kRead, 0, cells(0, 512)},
        {"64k chip, own width", board::GbaSaveType::Eeprom64k, CmdGbaEeprom64kRead, 0,
         cells(0, 8192)},
        // Block 0x101 in 14 bits: its top 6 bits select the small chip's block 1.
        {"4k chip read with 14 bits", board::GbaSaveType::Eeprom4k, CmdGbaEeprom64kRead, 0x808,
         cells(8, 8)},
        // Blocks 0x000-0x0FF all land on block 0.
        {"4k chip, block 0xFF in 14 bits", board::GbaSaveType::Eeprom4k, CmdGbaEeprom64kRead, 0x7F8,
         cells(0, 8)},
        {"64k chip read with 6 bits", board::GbaSaveType::Eeprom64k, CmdGbaEeprom4kRead, 0,
         std::vector<int>(512, -1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GbaBoard g(1u << 20, c.type);
        const std::vector<uint8_t> &image =
            c.type == board::GbaSaveType::Eeprom4k ? image4k : image64k;
        std::string error;
        ASSERT_TRUE(g.cart->loadSaveImage(image, error)) << error;
        send(*g.board, gba(c.readCode, c.readAt, static_cast<uint16_t>(c.expectCells.size())));
        std::vector<uint8_t> expected;
        for (int cell : c.expectCells)
            expected.push_back(cell < 0 ? 0xFF : image[static_cast<size_t>(cell)]);
        EXPECT_EQ(replyBytes(*g.board, expected.size()), expected);
    }
}

TEST(GbaCart, EepromWritesOfTheOtherWidthDamageOrMissAsOnTheBus) {
    // A 64k write at byte 0x808 (block 0x101) to a 4k chip: each block the
    // frame carries lands on the small chip's block (b >> 8), its first byte
    // the low 8 address bits, then the first 7 data bytes. All 32 blocks of
    // the frame share block 1, so the last one wins.
    const std::vector<uint8_t> data = testcart::buildSaveImage(256, 9);
    {
        GbaBoard g(1u << 20, board::GbaSaveType::Eeprom4k);
        const std::vector<uint8_t> before = g.cart->saveImage();
        send(*g.board, gba(CmdGbaEeprom64kWrite, 0x808, 0, data));
        std::vector<uint8_t> expected = before;
        expected[8] = 0x20; // block 0x120 was the frame's last
        std::copy_n(data.begin() + 248, 7, expected.begin() + 9);
        EXPECT_EQ(g.cart->saveImage(), expected);
    }
    {
        GbaBoard g(1u << 20, board::GbaSaveType::Eeprom64k);
        const std::vector<uint8_t> before = g.cart->saveImage();
        send(*g.board, gba(CmdGbaEeprom4kWrite, 0, 0, data));
        EXPECT_EQ(g.cart->saveImage(), before);
    }
}

TEST(GbaCart, SaveChipsAnswerTheDetectionProbes) {
    // The probes a board can send with its plain save-bus routines: a single
    // write of a byte's complement, and the identification sequence written
    // as single bytes, then 0xF0 to leave it.
    struct Case {
        board::GbaSaveType type;
        int manufacturer; // -1: no identification (reads the array)
        int device;
        bool takesSingleWrite;
        bool setId;
    } cases[] = {
        {board::GbaSaveType::Sram, -1, -1, true, false},
        {board::GbaSaveType::Flash64, 0xBF, 0xD4, false, false},
        {board::GbaSaveType::Flash64, 0x32, 0x1B, false, true},
        {board::GbaSaveType::Flash128, 0xC2, 0x09, false, false},
        {board::GbaSaveType::Flash128, 0x62, 0x13, false, true},
        {board::GbaSaveType::None, -1, -1, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " id " +
                     std::to_string(c.manufacturer));
        GbaBoard g(1u << 20, c.type);
        if (c.type != board::GbaSaveType::None) {
            std::string error;
            ASSERT_TRUE(g.cart->loadSaveImage(
                testcart::buildSaveImage(board::gbaSaveSize(c.type), 3), error));
        }
        if (c.setId)
            g.cart->flashChip()->setId(static_cast<uint8_t>(c.manufacturer),
                                       static_cast<uint8_t>(c.device));
        const std::vector<uint8_t> saved = g.cart->saveImage();

        const uint8_t before = g.readSave(CmdGbaSramRead, 0x123, 1)[0];
        g.writeSave(CmdGbaSramWrite, 0x123, {static_cast<uint8_t>(~before)});
        const uint8_t after = g.readSave(CmdGbaSramRead, 0x123, 1)[0];
        EXPECT_EQ(after, c.takesSingleWrite ? static_cast<uint8_t>(~before) : before);
        g.writeSave(CmdGbaSramWrite, 0x123, {before});

        for (const auto &cycle :
             {std::pair<uint32_t, uint8_t>{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0x90}})
            g.writeSave(CmdGbaSramWrite, cycle.first, {cycle.second});
        const std::vector<uint8_t> id = g.readSave(CmdGbaSramRead, 0, 2);
        if (c.manufacturer >= 0) {
            EXPECT_EQ(id, (std::vector<uint8_t>{static_cast<uint8_t>(c.manufacturer),
                                                static_cast<uint8_t>(c.device)}));
        } else if (c.takesSingleWrite) {
            EXPECT_EQ(id, std::vector<uint8_t>(saved.begin(), saved.begin() + 2));
        } else {
            EXPECT_EQ(id, std::vector<uint8_t>(2, 0xFF));
        }
        g.writeSave(CmdGbaSramWrite, 0x5555, {0xF0});
        if (c.manufacturer >= 0) {
            // Back to the array, contents untouched by the probes.
            EXPECT_EQ(g.readSave(CmdGbaSramRead, 0, 16),
                      std::vector<uint8_t>(saved.begin(), saved.begin() + 16));
            EXPECT_EQ(g.cart->saveImage(), saved);
        }
    }
}

TEST(GbaCart, MirroredRomRepeatsAtThePowerOfTwoThatHoldsIt) {
    // Byte addresses on the bus and what they read: a ROM offset, or -1 for
    // the open-bus value of that address.
    struct Case {
        uint32_t romSize;
        bool mirrored;
        uint32_t busAddress;
        int64_t romOffset;
    } cases[] = {
        {1u << 20, false, 1u << 20, -1},
        {1u << 20, true, 1u << 20, 0},
        {1u << 20, true, (31u << 20) + 0x1234, 0x1234},
        {3u << 20, true, (3u << 20) + 0x10, -1}, // the hole up to 4 MiB stays open bus
        {3u << 20, true, (4u << 20) + 0x10, 0x10},
        {3u << 20, true, (6u << 20) + 0x10, (2u << 20) + 0x10},
        {32u << 20, true, 0x100, 0x100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.romSize) + (c.mirrored ? " mirrored at " : " at ") +
                     std::to_string(c.busAddress));
        GbaBoard g(c.romSize, board::GbaSaveType::None);
        g.cart->setMirrored(c.mirrored);
        const std::vector<uint8_t> got = g.readRom(c.busAddress / 2, 16);
        std::vector<uint8_t> expected;
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t at = c.busAddress + i;
            expected.push_back(c.romOffset >= 0
                                   ? g.rom[static_cast<size_t>(c.romOffset) + i]
                                   : static_cast<uint8_t>((at & 1) ? at >> 9 : at >> 1));
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(GbaCart, SaveCommandsMissACartridgeWithoutThatMemory) {
    GbaBoard g(1u << 20, board::GbaSaveType::Eeprom4k);
    EXPECT_EQ(g.readSave(CmdGbaSramRead, 0, 64), std::vector<uint8_t>(64, 0xFF));
    GbaBoard none(1u << 20, board::GbaSaveType::None);
    none.writeSave(CmdGbaSramWrite, 0, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(none.readSave(CmdGbaSramRead, 0, 16), std::vector<uint8_t>(16, 0xFF));
    EXPECT_TRUE(none.cart->saveImage().empty());
}
