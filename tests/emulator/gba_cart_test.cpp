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
        testcart::GbaCartSpec spec;
        spec.romSize = romSize;
        rom = testcart::buildGbaRom(spec);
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

TEST(GbaCart, EepromsAnswerOnlyTheirOwnAddressWidth) {
    struct Case {
        board::GbaSaveType type;
        uint8_t readCode;
        uint8_t otherReadCode;
        uint32_t size;
    } cases[] = {
        {board::GbaSaveType::Eeprom4k, CmdGbaEeprom4kRead, CmdGbaEeprom64kRead, 512},
        {board::GbaSaveType::Eeprom64k, CmdGbaEeprom64kRead, CmdGbaEeprom4kRead, 8192},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        GbaBoard g(1u << 20, c.type);
        const std::vector<uint8_t> image = testcart::buildSaveImage(c.size, 7);
        // As the program writes them: 256 bytes per frame, each frame alone.
        for (uint32_t at = 0; at < c.size; at += 256) {
            const std::vector<uint8_t> part(image.begin() + at, image.begin() + at + 256);
            send(*g.board,
                 gba(c.size == 512 ? CmdGbaEeprom4kWrite : CmdGbaEeprom64kWrite, at, 0, part));
        }
        send(*g.board, gba(c.readCode, 0, static_cast<uint16_t>(c.size)));
        EXPECT_EQ(replyBytes(*g.board, c.size), image);
        send(*g.board, gba(c.otherReadCode, 0, static_cast<uint16_t>(c.size)));
        EXPECT_EQ(replyBytes(*g.board, c.size), std::vector<uint8_t>(c.size, 0xFF));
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
