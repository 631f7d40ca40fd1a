// GB/GBC cartridges on mGBA's controllers, driven through frames and read
// through the window exactly as the program does.
#include "cart_builder.h"
#include "frame_builder.h"
#include "gb_mgba_cart.h"
#include "options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace frametest;

namespace {

// Checks ROM banking, save RAM, the MBC3 clock and save files of emulated GB cartridges by sending
// frames to a board and reading back through its bus window. GbBoard builds a ROM, wraps the
// cartridge in a board and enters GB mode; tests then write mapper registers and compare what they
// read with the ROM or image they started from. The mapper keeps its state between writes, so
// order matters: cartridge RAM is enabled and a bank or clock register selected before 0xA000 is
// used, and the clock is latched before it is read.
struct GbBoard {
    std::vector<uint8_t> rom;
    // Does not own the cartridge: board does. Moving the unique_ptr leaves the object where it is,
    // so this pointer stays valid for as long as board lives.
    board::MgbaGbCart *cart = nullptr;
    std::unique_ptr<board::Board> board;

    GbBoard(uint8_t type, uint8_t romCode, uint8_t ramCode) {
        testcart::GbCartBuild build;
        build.cartType = type;
        build.romSizeCode = romCode;
        build.ramSizeCode = ramCode;
        rom = testcart::buildGbRom(build);
        std::string error;
        auto made = board::MgbaGbCart::create(rom, error);
        // A constructor cannot use ASSERT_*, so a failed build throws; GoogleTest reports the
        // exception as a failure of the running test.
        if (!made)
            throw std::runtime_error(error);
        cart = made.get();
        board = std::make_unique<board::Board>(std::move(made), "T");
        enterGb(*board);
    }
    void write(uint16_t address, uint8_t value) { send(*board, gbBusWrite(address, value)); }
    std::vector<uint8_t> romBank(uint32_t bank) const {
        // Wraps bank numbers past the end of the ROM: with 64 banks (1 MiB), bank 0x41 gives the
        // contents of bank 1.
        const size_t at = (bank * 0x4000u) % rom.size();
        return std::vector<uint8_t>(rom.begin() + at, rom.begin() + at + 0x4000);
    }
};

struct BankCase {
    const char *name;
    uint8_t type;
    uint8_t romCode;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    // The bank that must appear at 0x4000-0x7FFF once all the writes are done, not the value
    // written to a register.
    uint32_t expectedBank;
};

} // namespace

TEST(GbCart, BankSwitchingPerController) {
    // Where a bank number is split over two registers, the expected value joins the parts. MBC1
    // puts 0x4000 above five low bits: (1 << 5) | 1 = 0x21, and low bits of 0 count as 1. MBC5
    // gives 0x100 | 0xFF = 0x1FF. TAMA5 takes a register index at 0xA001 and a nibble at 0xA000,
    // so 0xA and then 1 make 0x1A.
    const BankCase cases[] = {
        {"ROM only ignores bank writes", 0x00, 0, {{0x2000, 0x02}}, 1},
        {"MBC1 low bits", 0x01, 5, {{0x2000, 0x05}}, 0x05},
        {"MBC1 upper bits", 0x01, 5, {{0x2000, 0x01}, {0x4000, 0x01}}, 0x21},
        {"MBC1 maps 0x20 to 0x21", 0x01, 5, {{0x2000, 0x00}, {0x4000, 0x01}}, 0x21},
        {"MBC2 needs A8 set", 0x05, 3, {{0x2100, 0x0A}}, 0x0A},
        {"MBC2 ignores A8 clear", 0x05, 3, {{0x2000, 0x0A}}, 1},
        {"MBC3 seven bits", 0x13, 6, {{0x2000, 0x7F}}, 0x7F},
        {"MBC3 bank 0 reads as 1", 0x13, 6, {{0x2000, 0x00}}, 1},
        {"MBC5 ninth bit", 0x1B, 8, {{0x2000, 0xFF}, {0x3000, 0x01}}, 0x1FF},
        {"MBC5 maps bank 0", 0x1B, 8, {{0x2000, 0x00}}, 0},
        {"MBC7", 0x22, 5, {{0x2000, 0x3F}}, 0x3F},
        {"TAMA5 through its registers",
         0xFD,
         5,
         {{0xA001, 0x00}, {0xA000, 0x0A}, {0xA001, 0x01}, {0xA000, 0x01}},
         0x1A},
    };
    for (const BankCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, so no bank register keeps a value from the case before.
        GbBoard gb(c.type, c.romCode, 0);
        for (const auto &w : c.writes)
            gb.write(w.first, w.second);
        EXPECT_EQ(window(*gb.board, 0x4000, 0x4000), gb.romBank(c.expectedBank));
        // The lower window must stay on bank 0 whatever was written, including the MBC1 upper
        // bits.
        EXPECT_EQ(window(*gb.board, 0x0000, 0x4000), gb.romBank(0));
    }
}

TEST(GbCart, WindowOutsideTheCartridgeFloats) {
    GbBoard gb(0x1B, 1, 3);
    // The cartridge does have RAM, so 0xA000-0xBFFF is left out; only the ranges on either side of
    // it must read as 0xFF.
    EXPECT_EQ(window(*gb.board, 0x8000, 0x2000), std::vector<uint8_t>(0x2000, 0xFF));
    EXPECT_EQ(window(*gb.board, 0xC000, 0x4000), std::vector<uint8_t>(0x4000, 0xFF));
    // The bus is 16 bits wide: a read past 0xFFFF wraps round to 0x0000.
    EXPECT_EQ(window(*gb.board, 0x10000, 0x100), window(*gb.board, 0, 0x100));
}

// ramCode goes into the ROM header while banks drives the loops, so the two must agree: code 3 is
// four 8 KiB banks, code 4 is sixteen.
struct RamCase {
    const char *name;
    uint8_t type;
    uint8_t ramCode;
    uint32_t banks;
    std::vector<std::pair<uint16_t, uint8_t>> setup;
    uint16_t bankRegister;
};

TEST(GbCart, SaveRamRoundTripsThroughRamWriteFrames) {
    // Writing 0x0A to 0x0000 enables the RAM. MBC1 also needs mode 1 at 0x6000, because in mode 0
    // the register at 0x4000 does not switch RAM banks and every pass would land in bank 0.
    const RamCase cases[] = {
        {"MBC1", 0x03, 3, 4, {{0x0000, 0x0A}, {0x6000, 0x01}}, 0x4000},
        {"MBC3", 0x13, 3, 4, {{0x0000, 0x0A}}, 0x4000},
        {"MBC5", 0x1B, 4, 16, {{0x0000, 0x0A}}, 0x4000},
    };
    for (const RamCase &c : cases) {
        SCOPED_TRACE(c.name);
        GbBoard gb(c.type, 5, c.ramCode);
        for (const auto &w : c.setup)
            gb.write(w.first, w.second);
        const std::vector<uint8_t> image = testcart::buildSaveImage(c.banks * 0x2000, c.type);
        for (uint32_t bank = 0; bank < c.banks; ++bank) {
            gb.write(c.bankRegister, static_cast<uint8_t>(bank));
            std::vector<Frame> frames;
            // 0x2000 is not a multiple of 480: 17 full frames cover 8160 bytes, and an 18th
            // carries the last 32 at 0xBFE0.
            for (uint32_t at = 0; at < 0x2000; at += 480) {
                const uint32_t n = std::min<uint32_t>(480, 0x2000 - at);
                const auto from = image.begin() + bank * 0x2000 + at;
                frames.push_back(gbData(CmdGbRamWrite, static_cast<uint16_t>(0xA000 + at),
                                        std::vector<uint8_t>(from, from + n)));
            }
            send(*gb.board, frames);
        }
        // Reads back only after every bank is written. Were the bank register ignored, each bank
        // would overwrite the last, and a check made straight after each write would not notice.
        for (uint32_t bank = 0; bank < c.banks; ++bank) {
            gb.write(c.bankRegister, static_cast<uint8_t>(bank));
            EXPECT_EQ(window(*gb.board, 0xA000, 0x2000),
                      std::vector<uint8_t>(image.begin() + bank * 0x2000,
                                           image.begin() + (bank + 1) * 0x2000))
                << "bank " << bank;
        }
        // The save image holds the banks one after another, whichever bank is selected at the
        // time.
        EXPECT_EQ(gb.cart->saveImage(), image);
    }
}

TEST(GbCart, Mbc2HoldsFourBitCells) {
    // The RAM size code is 0 because MBC2 has its RAM inside the controller, not described by the
    // header.
    GbBoard gb(0x06, 1, 0);
    gb.write(0x0000, 0x0A);
    std::vector<uint8_t> data(480);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    send(*gb.board, gbData(CmdGbRamWrite, 0xA000, data));
    const std::vector<uint8_t> back = window(*gb.board, 0xA000, 480);
    // Only the low nibble is stored and the upper four bits read as ones: i = 3 writes 0x15 and
    // reads back 0xF5.
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(back[i], 0xF0 | (data[i] & 0x0F)) << i;
    // 512 cells, mirrored through the rest of 0xA000-0xBFFF.
    EXPECT_EQ(window(*gb.board, 0xA200, 480), back);
    const std::vector<uint8_t> image = gb.cart->saveImage();
    ASSERT_EQ(image.size(), 512u);
    // The image keeps one byte per cell with the upper nibble set, just as the bus shows it. The
    // last 32 cells were not written and are not compared.
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 480), back);
}

TEST(GbCart, Mbc3ClockRegistersAreWritableAndLatched) {
    GbBoard gb(0x10, 1, 3);
    gb.write(0x0000, 0x0A);
    // Halting comes first so that the seconds cannot move on between the writes below and the
    // latch.
    gb.write(0x4000, 0x0C); // day high / control: halt the clock
    gb.write(0xA000, 0x40);
    const std::pair<uint8_t, uint8_t> registers[] = {
        {0x08, 42}, {0x09, 17}, {0x0A, 5}, {0x0B, 200}};
    for (const auto &r : registers) {
        gb.write(0x4000, r.first);
        gb.write(0xA000, r.second);
    }
    gb.write(0x6000, 0x00); // latch: 0 then 1
    gb.write(0x6000, 0x01);
    // Reads return the latched copy, so without the latch above these would not show the values
    // just written.
    for (const auto &r : registers) {
        gb.write(0x4000, r.first);
        EXPECT_EQ(window(*gb.board, 0xA000, 1)[0], r.second) << "register " << int(r.first);
    }
}

TEST(GbCart, SaveFileLoadsAndMustMatchTheRamSize) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/kavo-gbsave-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string romPath = std::string(dir) + "/cart.gb";
    const std::string savePath = std::string(dir) + "/cart.sav";
    testcart::GbCartBuild build;
    build.cartType = 0x1B;
    build.romSizeCode = 2;
    build.ramSizeCode = 3;
    ASSERT_TRUE(testcart::writeFile(romPath, testcart::buildGbRom(build)));
    const std::vector<uint8_t> save = testcart::buildSaveImage(0x8000, 3);
    ASSERT_TRUE(testcart::writeFile(savePath, save));

    board::Options options;
    std::string error;
    ASSERT_TRUE(board::parseOptions({"/mnt", "--gb", romPath, "--save", savePath}, options, error))
        << error;
    board::Slot slot;
    ASSERT_TRUE(board::makeSlot(options, board::systemClock(), slot, error)) << error;
    EXPECT_EQ(slot.cartridge->saveImage(), save);

    // The header promises 0x8000 bytes of RAM, so a file of 0x2000 must be refused, with its size
    // in decimal, 8192, in the message.
    ASSERT_TRUE(testcart::writeFile(savePath, std::vector<uint8_t>(0x2000, 0)));
    EXPECT_FALSE(board::makeSlot(options, board::systemClock(), slot, error));
    EXPECT_NE(error.find("8192 bytes"), std::string::npos) << error;
    // The file that did not fit is left alone.
    EXPECT_EQ(testcart::readFile(savePath), std::vector<uint8_t>(0x2000, 0));

    // Both files go first, since rmdir only removes an empty directory.
    std::remove(romPath.c_str());
    std::remove(savePath.c_str());
    rmdir(dir);
}

namespace {

// The five clock registers (seconds, minutes, hours, day low, day high)
// after a latch, read the way the program reads them.
std::vector<uint8_t> latchedClock(GbBoard &g) {
    g.write(0x0000, 0x0A);
    // Only the step from 0 to 1 latches, so both writes are needed on each call for a fresh copy.
    g.write(0x6000, 0x00);
    g.write(0x6000, 0x01);
    std::vector<uint8_t> regs;
    for (uint8_t reg = 0x08; reg <= 0x0C; ++reg) {
        g.write(0x4000, reg);
        regs.push_back(window(*g.board, 0xA000, 1).at(0));
    }
    // Selects RAM bank 0 again so that 0xA000 no longer reaches a clock register. The RAM enable
    // stays on, which later writes by the caller can rely on.
    g.write(0x4000, 0x00);
    return regs;
}

// Builds the clock part of a save file: two copies of the five registers, each widened to four
// little-endian bytes, then the time. That is 40 bytes plus timeBytes, so 48 or 44. Both copies
// are equal here, which fits a clock saved right after a latch.
std::vector<uint8_t> clockTrailer(const std::vector<uint8_t> &regs, int64_t time, int timeBytes) {
    std::vector<uint8_t> out;
    for (int copy = 0; copy < 2; ++copy)
        for (uint8_t r : regs)
            for (int i = 0; i < 4; ++i)
                out.push_back(i == 0 ? r : 0);
    for (int i = 0; i < timeBytes; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(time) >> (8 * i)));
    return out;
}

} // namespace

TEST(GbCartClock, Mbc3ClockRunsOnTheGivenTimeAndTravelsInTheSaveFile) {
    int64_t now = 1700000000;
    GbBoard g(0x10, 1, 3); // MBC3 + timer + RAM + battery, 32 KiB RAM
    ASSERT_TRUE(g.cart->hasClock());
    // The lambda captures now by reference, so adding to the variable is all it takes to move the
    // clock on.
    g.cart->setClock([&now] { return now; });
    EXPECT_EQ(latchedClock(g), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    // 2 days, 1 hour, 2 minutes and 5 seconds, which is what the registers must show, seconds
    // first.
    now += 2 * 86400 + 3600 + 2 * 60 + 5;
    EXPECT_EQ(latchedClock(g), (std::vector<uint8_t>{5, 2, 1, 2, 0}));

    const std::vector<uint8_t> image = g.cart->saveImage();
    ASSERT_EQ(image.size(), 0x8000u + 48);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 0x8000, image.end()),
              clockTrailer({5, 2, 1, 2, 0}, now, 8));

    // Files of both trailer layouts bring the clock back, advanced by the
    // time since they were written.
    struct Case {
        int timeBytes;
        int64_t later;
        // The saved 5 s, 2 min, 1 h, 2 days plus later: 10 s more gives 15 s, while a day and a
        // minute more gives 3 min and 3 days.
        std::vector<uint8_t> expected;
    } cases[] = {
        {8, 10, {15, 2, 1, 2, 0}},
        {4, 86400 + 60, {5, 3, 1, 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.timeBytes);
        GbBoard h(0x10, 1, 3);
        int64_t then = now + c.later;
        h.cart->setClock([&then] { return then; });
        // Takes only the RAM part of the image, so that a trailer of either length can follow it.
        std::vector<uint8_t> file(image.begin(), image.begin() + 0x8000);
        const std::vector<uint8_t> trailer = clockTrailer({5, 2, 1, 2, 0}, now, c.timeBytes);
        file.insert(file.end(), trailer.begin(), trailer.end());
        std::string error;
        ASSERT_TRUE(h.cart->loadSaveImage(file, error)) << error;
        EXPECT_EQ(latchedClock(h), c.expected);
    }
}

TEST(GbCartClock, SaveFilesWithAStrangeTailAreRefused) {
    // With a clock, 47 lies between the two trailer lengths and 96 is two long trailers; without
    // one, even a well-sized 48 is too much.
    struct Case {
        uint8_t type;
        size_t extra;
    } cases[] = {{0x10, 47}, {0x10, 96}, {0x13, 48}}; // 0x13: MBC3 without a clock
    for (const Case &c : cases) {
        GbBoard g(c.type, 1, 3);
        std::string error;
        EXPECT_FALSE(g.cart->loadSaveImage(std::vector<uint8_t>(0x8000 + c.extra, 0), error))
            << c.extra;
        EXPECT_NE(error.find("the save file holds"), std::string::npos) << error;
    }
}

TEST(GbCartClock, HaltedClockDoesNotAdvance) {
    int64_t now = 5000;
    GbBoard g(0x10, 1, 3);
    g.cart->setClock([&now] { return now; });
    now += 30;
    EXPECT_EQ(latchedClock(g).at(0), 30);
    // Works without enabling RAM again because latchedClock left it enabled. No time passes
    // between that latch and the halt, so the seconds stop at exactly 30.
    g.write(0x4000, 0x0C);
    g.write(0xA000, 0x40); // halt
    now += 100;
    // The 100 seconds are not counted, and the halt bit itself reads back as 0x40 in the last
    // register.
    EXPECT_EQ(latchedClock(g), (std::vector<uint8_t>{30, 0, 0, 0, 0x40}));
}
