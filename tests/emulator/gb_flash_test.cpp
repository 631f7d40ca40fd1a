// The GB flash cartridge: CFI answer, erase timing, enciphered programming.
#include "device/write_cipher.h"
#include "frame_builder.h"
#include "gb_flash_cart.h"

#include <gtest/gtest.h>

using namespace frametest;

namespace {

// Tests an emulated GB flash cartridge through frames: its CFI answers, how long an erase stays
// busy, and programming with enciphered data; a last test drives bare GB and GBA save chips with
// faults set. FlashBoard joins the cartridge to a hand-moved clock, so erase time passes only when
// a test adds to it. To program, a test first requests a key with takeKey, then has flashFrames
// cut and encipher the data with it, and reads the result through the window or straight from the
// chip's cells.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    board::Clock clock() {
        // Captures this, so the FakeClock must stay in place and outlive whatever holds the
        // returned function.
        return [this] { return now; };
    }
};

struct FlashBoard {
    // Declared before board and therefore destroyed after it, as the cartridge reads the time
    // through a pointer to this member.
    FakeClock time;
    board::GbFlashCart *cart = nullptr;
    std::unique_ptr<board::Board> board;

    // The width is in bits, 8 or 16. An erase is set to take 100 ms of the fake time.
    FlashBoard(uint32_t size, int width) {
        auto made = std::make_unique<board::GbFlashCart>(size, width, time.clock(),
                                                         std::chrono::milliseconds(100));
        cart = made.get();
        board = std::make_unique<board::Board>(std::move(made), "T");
        enterGb(*board);
    }
    void write(uint16_t address, uint8_t value) { send(*board, gbBusWrite(address, value)); }

    // What the program does before a flash run: ask for a key, take its
    // first 8 bytes.
    void takeKey(BlowfishLe &cipher) {
        send(*board, boardCommand(CmdGetWriteKey));
        cipher.setKey(replyBytes(*board, 16).data(), 8);
    }

    // Frames as the program's flash write builds them: 480-byte chunks, the
    // first 8 bytes of each enciphered.
    std::vector<Frame> flashFrames(uint8_t code, uint16_t address, const std::vector<uint8_t> &data,
                                   const BlowfishLe &cipher) {
        std::vector<Frame> frames;
        for (size_t at = 0; at < data.size(); at += 480) {
            const size_t n = std::min<size_t>(480, data.size() - at);
            Frame f = blank(GroupGb, code);
            // Address and length go in low byte first: the second chunk of a write to 0x4000
            // starts at 0x41E0, sent as E0 41, and a length of 480 is sent as E0 01.
            f[kGbAddressOffset] = static_cast<uint8_t>(address + at);
            f[kGbAddressOffset + 1] = static_cast<uint8_t>((address + at) >> 8);
            f[kGbLengthOffset] = static_cast<uint8_t>(n);
            f[kGbLengthOffset + 1] = static_cast<uint8_t>(n >> 8);
            std::copy_n(data.begin() + at, n, f.begin() + kGbDataOffset);
            // Enciphers one 8-byte block in place, even if the chunk is shorter; the length field
            // still holds the real size. It has to come after the copy and before stamping, so
            // that the stamp is made on the bytes as sent.
            cipher.encipher(f.data() + kGbDataOffset);
            frames.push_back(stamped(f));
        }
        return frames;
    }
};

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> data(n);
    // Without the XOR the bytes would repeat every 256. Mixing in i >> 8 makes pages differ, so a
    // misplaced chunk shows: with seed 9, byte 0 is 0x09 and byte 256 is 0x08.
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>((i * 31 + seed) ^ (i >> 8));
    return data;
}

} // namespace

TEST(GbFlash, SixteenBitChipAnswersTheProgramsQuery) {
    FlashBoard fb(4u << 20, 16);
    fb.cart->chip().cells()[0x20] = 0x12; // array content differs from the answer
    // Byte address 0xAA is word 0x55, the CFI query address of a 16-bit chip. The answer is spread
    // the same way: word 0x10 is found at byte 0x20, with zero high bytes between, and the size at
    // word 0x27 is byte 0x4E.
    fb.write(0x00AA, 0x98);
    const std::vector<uint8_t> answer = window(*fb.board, 0, 128);
    EXPECT_EQ(answer[0x20], 'Q');
    EXPECT_EQ(answer[0x22], 'R');
    EXPECT_EQ(answer[0x24], 'Y');
    EXPECT_EQ(answer[0x21], 0x00);
    EXPECT_EQ(answer[0x4E], 22); // 4 MiB = 2^22
    // 0xF0 leaves query mode, so the cell set above shows again in place of the 'Q'.
    fb.write(0x0000, 0xF0);
    EXPECT_EQ(window(*fb.board, 0x20, 1)[0], 0x12);
}

TEST(GbFlash, EightBitChipGivesNoAnswerToThatQuery) {
    FlashBoard fb(1u << 20, 8);
    fb.write(0x00AA, 0x98);
    // The chip is still erased, so 0xFF everywhere means that array data is being read and the
    // query was ignored.
    EXPECT_EQ(window(*fb.board, 0, 128), std::vector<uint8_t>(128, 0xFF));
    // Its own query address answers in 8-bit layout.
    fb.write(0x0055, 0x98);
    const std::vector<uint8_t> answer = window(*fb.board, 0, 128);
    EXPECT_EQ(std::string(answer.begin() + 0x10, answer.begin() + 0x13), "QRY");
    // The size exponent, at its undoubled offset: 1 MiB = 2^20.
    EXPECT_EQ(answer[0x27], 20);
    fb.write(0x0000, 0xF0);
    EXPECT_EQ(window(*fb.board, 0, 128), std::vector<uint8_t>(128, 0xFF));
}

TEST(GbFlash, ChipEraseReadsBusyUntilTheEraseTimeHasPassed) {
    FlashBoard fb(1u << 20, 16);
    // Starts from zeros, because a new chip already reads 0xFF and would look erased without any
    // work.
    std::fill(fb.cart->chip().cells().begin(), fb.cart->chip().cells().end(), 0x00);
    // Chip erase takes two unlock sequences. 0xAAA and 0x555 are the byte addresses of words 0x555
    // and 0x2AA.
    const std::pair<uint16_t, uint8_t> erase[] = {{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x80},
                                                  {0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x10}};
    for (const auto &cycle : erase)
        fb.write(cycle.first, cycle.second);
    // Polls at 0, 30 and 60 ms and leaves the clock at 90 ms, still short of the erase time.
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_NE(window(*fb.board, 0, 1)[0], 0xFF);
        fb.time.now += std::chrono::milliseconds(30);
    }
    fb.time.now += std::chrono::milliseconds(10); // 100 ms in all
    EXPECT_EQ(window(*fb.board, 0, 0x4000), std::vector<uint8_t>(0x4000, 0xFF));
    // The window covers only one bank; this looks at the whole array.
    EXPECT_EQ(fb.cart->chip().cells(), std::vector<uint8_t>(1u << 20, 0xFF));
}

TEST(GbFlash, EncipheredFramesProgramTheSelectedBank) {
    FlashBoard fb(1u << 20, 16);
    BlowfishLe cipher;
    fb.takeKey(cipher);
    fb.write(0x2000, 0x05);
    // 16 KiB in 35 chunks, the last one only 64 bytes long.
    const std::vector<uint8_t> data = pattern(0x4000, 9);
    send(*fb.board, fb.flashFrames(CmdGbFlashWriteAlt, 0x4000, data, cipher));
    EXPECT_EQ(window(*fb.board, 0x4000, 0x4000), data);
    // Looks at the cells of bank 5, 0x14000-0x17FFF, directly: the window alone would also match
    // if both writing and reading used the same wrong bank.
    EXPECT_EQ(std::vector<uint8_t>(fb.cart->chip().cells().begin() + 5 * 0x4000,
                                   fb.cart->chip().cells().begin() + 6 * 0x4000),
              data);
}

TEST(GbFlash, AChunkShorterThanACipherBlockStillDeciphers) {
    FlashBoard fb(1u << 20, 8);
    BlowfishLe cipher;
    fb.takeKey(cipher);
    const std::vector<uint8_t> data = {0x11, 0x22, 0x33};
    send(*fb.board, fb.flashFrames(CmdGbFlashWrite, 0x0100, data, cipher));
    // All eight enciphered bytes are needed to recover the three, but only three may be
    // programmed: the fourth cell must still be erased.
    EXPECT_EQ(window(*fb.board, 0x0100, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF}));
}

TEST(GbFlash, OnlyTheVariantMatchingTheChipPrograms) {
    struct Case {
        int width;
        uint8_t code;
        bool programs;
    } cases[] = {
        {8, CmdGbFlashWrite, true},
        {8, CmdGbFlashWriteAlt, false},
        {16, CmdGbFlashWrite, false},
        {16, CmdGbFlashWriteAlt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " code " + std::to_string(c.code));
        FlashBoard fb(1u << 20, c.width);
        BlowfishLe cipher;
        fb.takeKey(cipher);
        const std::vector<uint8_t> data = pattern(480, 1);
        send(*fb.board, fb.flashFrames(c.code, 0x4000, data, cipher));
        EXPECT_EQ(window(*fb.board, 0x4000, 480) == data, c.programs);
        if (!c.programs) {
            // Being different from the data is not enough: the wrong command must leave the cells
            // erased, not program something garbled.
            EXPECT_EQ(window(*fb.board, 0x4000, 480), std::vector<uint8_t>(480, 0xFF));
        }
    }
}

TEST(GbFlash, ProgrammingOnlyClearsBitsAndUsesTheLatestKey) {
    FlashBoard fb(1u << 20, 16);
    BlowfishLe cipher;
    fb.takeKey(cipher);
    send(*fb.board,
         fb.flashFrames(CmdGbFlashWriteAlt, 0x0200, std::vector<uint8_t>(8, 0xF0), cipher));
    send(*fb.board,
         fb.flashFrames(CmdGbFlashWriteAlt, 0x0200, std::vector<uint8_t>(8, 0x3C), cipher));
    // The second write does not replace the first; the cells keep the AND of both: 0xF0 & 0x3C =
    // 0x30.
    EXPECT_EQ(window(*fb.board, 0x0200, 8), std::vector<uint8_t>(8, 0x30));

    // A new key request makes the old key useless: the head deciphers to
    // something else.
    BlowfishLe stale;
    // Has to copy the current key before takeKey asks for the next one, after which the board no
    // longer deciphers with it.
    stale.setKey(fb.board->writeKey().data(), 8);
    fb.takeKey(cipher);
    send(*fb.board,
         fb.flashFrames(CmdGbFlashWriteAlt, 0x0300, std::vector<uint8_t>(8, 0x00), stale));
    EXPECT_NE(window(*fb.board, 0x0300, 8), std::vector<uint8_t>(8, 0x00));
}

TEST(FlashChipFaults, IgnoredProgramsAndEndlessErasesOnBothKindsOfChip) {
    struct Chip {
        const char *what;
        bool gba;
        uint32_t unlockA;
        // The two chips listen for unlock cycles at different addresses, so each command below is
        // built from these fields.
        uint32_t unlockB;
    } chips[] = {{"GB 8-bit", false, 0x555, 0x2AA}, {"GBA save", true, 0x5555, 0x2AAA}};
    struct Fault {
        const char *what;
        board::FlashFaults faults;
    } faults[] = {{"sound", {}}, {"ignore program", {false, true}}, {"never erase", {true, false}}};
    for (const Chip &c : chips) {
        for (const Fault &f : faults) {
            SCOPED_TRACE(std::string(c.what) + ", " + f.what);
            FakeClock time;
            board::FlashChip chip =
                c.gba ? board::FlashChip::gbaSaveChip(0x10000, time.clock(),
                                                      std::chrono::milliseconds(100))
                      : board::FlashChip::gbCartridgeChip(0x10000, 8, time.clock(),
                                                          std::chrono::milliseconds(100));
            chip.setFaults(f.faults);
            // Programming takes three command cycles, then the write of the data byte itself.
            // These go to the chip directly, with no board, frames or cipher between.
            chip.write(c.unlockA, 0xAA);
            chip.write(c.unlockB, 0x55);
            chip.write(c.unlockA, 0xA0);
            chip.write(0x10, 0x12);
            EXPECT_EQ(chip.read(0x10), f.faults.ignoreProgram ? 0xFF : 0x12);

            // Set directly in the array, so the erase has something to clear even where
            // programming is ignored.
            chip.cells()[0x20] = 0x34;
            // The value picks the address: 0x55 goes to unlockB and the rest, including the final
            // 0x10 for chip erase, to unlockA.
            for (uint8_t v : {0xAA, 0x55, 0x80, 0xAA, 0x55, 0x10})
                chip.write(v == 0x55 ? c.unlockB : c.unlockA, v);
            // Far beyond the 100 ms erase time, so a chip that is still busy can only be so
            // because of the fault.
            time.now += std::chrono::hours(1);
            if (f.faults.neverErase) {
                // Two reads in a row, because DQ6 flips from one status read to the next and a
                // single value could not show it.
                const uint8_t first = chip.read(0x20);
                const uint8_t second = chip.read(0x20);
                EXPECT_EQ(first & 0x80, 0) << "DQ7 low while busy";
                EXPECT_NE(first, second) << "DQ6 toggles";
                EXPECT_TRUE(chip.erasing());
                // The status bits hide the array on the bus, so the cell is checked directly: the
                // erase has not touched it.
                EXPECT_EQ(chip.cells()[0x20], 0x34);
            } else {
                EXPECT_EQ(chip.read(0x20), 0xFF);
                EXPECT_FALSE(chip.erasing());
            }
        }
    }
}
