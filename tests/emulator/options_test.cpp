// kavo-board's command line: the new options reach the board and the
// cartridge, and combinations that make no sense are refused.
#include "cart_builder.h"
#include "frame_builder.h"
#include "options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// One line sets options that end in two places: those of the board itself are read back through
// boardOptions(), while those for the cartridge and the sync rule stay in Options and are checked
// there. No x.gba is made here, so parsing has to succeed on the name alone.
TEST(BoardOptionsLine, FaultAndLinkOptionsReachTheBoard) {
    board::Options o;
    std::string error;
    // Flash128 is part of the line because --never-erase, --ignore-program and --flash-id are
    // refused without a flash chip. ASSERT ends the test on a refusal, since the values below
    // would then mean nothing.
    ASSERT_TRUE(board::parseOptions({"/mnt",
                                     "--gba",
                                     "x.gba",
                                     "--save-type",
                                     "flash128",
                                     "--fail-read-after",
                                     "7",
                                     "--short-read",
                                     "--disconnect-after",
                                     "0x20",
                                     "--usb",
                                     "high",
                                     "--require-sync",
                                     "--never-erase",
                                     "--ignore-program",
                                     "--mirror-rom",
                                     "--flash-id",
                                     "0x62:0x13",
                                     "--log",
                                     "l"},
                                    o, error))
        << error;
    const board::BoardOptions b = board::boardOptions(o);
    EXPECT_EQ(b.failReadAfter, 7);
    EXPECT_TRUE(b.shortRead);
    // Given as "0x20", so counts are taken in hexadecimal with a prefix (32 here) as well as in
    // plain decimal like the 7 above.
    EXPECT_EQ(b.disconnectAfter, 0x20);
    EXPECT_EQ(b.usb, board::UsbSpeed::High);
    EXPECT_TRUE(b.logTransfers);
    EXPECT_TRUE(o.requireSync);
    EXPECT_TRUE(o.flashFaults.neverErase);
    EXPECT_TRUE(o.flashFaults.ignoreProgram);
    EXPECT_TRUE(o.mirrorRom);
    // "0x62:0x13" splits at the colon, manufacturer first and device second. The two values
    // differ, so a swap would show.
    EXPECT_EQ(o.flashManufacturer, 0x62);
    EXPECT_EQ(o.flashDevice, 0x13);
}

// Every line here has to fail in parseOptions itself, before a cartridge is built or a ROM is
// looked for.
TEST(BoardOptionsLine, RefusesOptionsWithoutWhatTheyActOn) {
    struct Case {
        std::vector<std::string> args;
        // A fragment that must occur somewhere in the message, so the wording around it may
        // change. Different mistakes can share one: 0x100:2 does not fit a byte and 12 has no
        // colon, yet both are "not MANUFACTURER:DEVICE". In the last case s.sav and ./s.sav are
        // one file spelled two ways, so comparing the arguments as typed would not catch it.
        const char *errorHas;
    } cases[] = {
        {{"/mnt", "--gb", "x.gb", "--never-erase"}, "--never-erase needs a flash chip"},
        {{"/mnt", "--gba", "x", "--save-type", "sram", "--ignore-program"},
         "--ignore-program needs a flash chip"},
        {{"/mnt", "--gba", "x", "--save-type", "eeprom4k", "--flash-id", "1:2"},
         "--flash-id belongs"},
        {{"/mnt", "--gba", "x", "--save-type", "flash64", "--flash-id", "0x100:2"},
         "not MANUFACTURER:DEVICE"},
        {{"/mnt", "--gba", "x", "--save-type", "flash64", "--flash-id", "12"},
         "not MANUFACTURER:DEVICE"},
        {{"/mnt", "--gb", "x.gb", "--mirror-rom"}, "--mirror-rom belongs to --gba"},
        {{"/mnt", "--empty", "--usb", "super"}, "--usb: super"},
        {{"/mnt", "--empty", "--fail-read-after", "-1"}, "not a count"},
        {{"/mnt", "--empty", "--disconnect-after"}, "needs a value"},
        {{"/mnt", "--gb", "x.gb", "--next-gba", "y.gba"}, "--next-gba needs --next-save-type"},
        {{"/mnt", "--gb", "x.gb", "--next-gb", "y.gb", "--next-save-type", "sram"},
         "--next-save-type belongs to --next-gba"},
        {{"/mnt", "--gb", "x.gb", "--next-gba", "y.gba", "--next-save-type", "sram4k"},
         "--next-save-type: sram4k"},
        {{"/mnt", "--gb", "x.gb", "--next-save", "y.sav"}, "--next-save belongs"},
        {{"/mnt", "--gb", "x.gb", "--next-gb", "y.gb", "--next-gba", "z.gba"}, "only one of"},
        {{"/mnt", "--gb", "x.gb", "--next-gba", "y.gba", "--next-save-type", "none", "--next-save",
          "y.sav"},
         "--next-save needs a save memory"},
        {{"/mnt", "--gb", "x.gb", "--save", "s.sav", "--next-gb", "y.gb", "--next-save", "./s.sav"},
         "the first cartridge's save file"},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so neither an option nor a message from an earlier line can satisfy
        // a later check.
        board::Options o;
        std::string error;
        EXPECT_FALSE(board::parseOptions(c.args, o, error)) << c.errorHas;
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    }
}

// Follows the options all the way: parsed, turned into a slot, put in a board and then observed
// through frames, where the first test stops at the parsed values.
TEST(BoardOptionsLine, CartridgeVariantsAreBuiltFromTheLine) {
    // An array and not a pointer to the literal, because mkdtemp writes the final name over the
    // X's.
    char dir[] = "/tmp/kavo-options-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string romPath = std::string(dir) + "/small.gba";
    testcart::GbaCartBuild build;
    build.romSize = 1u << 20;
    const std::vector<uint8_t> rom = testcart::buildGbaRom(build);
    // makeSlot gets the ROM only by its path, so the file has to exist before that call.
    ASSERT_TRUE(testcart::writeFile(romPath, rom));
    board::Options o;
    std::string error;
    ASSERT_TRUE(board::parseOptions({"/mnt", "--gba", romPath, "--save-type", "flash64",
                                     "--mirror-rom", "--flash-id", "0x32:0x1B", "--ignore-program"},
                                    o, error))
        << error;
    board::Slot slot;
    ASSERT_TRUE(board::makeSlot(o, board::systemClock(), slot, error)) << error;
    board::Board b(std::move(slot.cartridge), "T");
    frametest::enterGba(b);
    // Mirrored: the byte at 1 MiB is the ROM's first.
    frametest::send(b, frametest::gba(CmdGbaRomAddress, 1u << 19, 0));
    // Halfword 1 << 19 is byte 1 << 20, the first one past this 1 MiB image. Without mirroring the
    // window would show open bus there, the low 16 bits of each halfword address: 00 00 01 00.
    EXPECT_EQ(frametest::window(b, 0, 4), std::vector<uint8_t>(rom.begin(), rom.begin() + 4));
    // The identification given, and a program command that changes nothing.
    for (const auto &cycle :
         {std::pair<uint32_t, uint8_t>{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0x90}})
        frametest::send(b, frametest::gba(CmdGbaSramWrite, cycle.first, 1, {cycle.second}));
    // The three writes above put the chip in identification mode, where addresses 0 and 1 answer
    // with the manufacturer and the device instead of the cells.
    frametest::send(b, frametest::gba(CmdGbaSramRead, 0, 2));
    EXPECT_EQ(frametest::replyBytes(b, 2), (std::vector<uint8_t>{0x32, 0x1B}));
    // 0xF0 leaves identification mode. It has to come before the flash read below, which is meant
    // to show the cells and not the two id bytes.
    frametest::send(b, frametest::gba(CmdGbaSramWrite, 0, 1, {0xF0}));
    frametest::send(b, frametest::gba(CmdGbaFlash64Write, 0, 4, {1, 2, 3, 4}));
    frametest::send(b, frametest::gba(CmdGbaFlash64Read, 0, 4));
    // No save file was given, so the cells start erased. With --ignore-program the write leaves
    // them at 0xFF; a chip that programs would return 1, 2, 3, 4.
    EXPECT_EQ(frametest::replyBytes(b, 4), std::vector<uint8_t>(4, 0xFF));
    // The ROM goes first, since rmdir removes only an empty folder.
    std::remove(romPath.c_str());
    rmdir(dir);
}

// Out of the foreground the board works from "/", and it writes the save
// file when it is unmounted: every file is named from where it was started.
TEST(BoardOptionsLine, FileNamesAreTakenFromTheStartingFolder) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = std::string(cwd) + "/";
    const struct {
        std::vector<std::string> line;
        // A pointer to member, so one table can check a different path option in each row.
        std::string board::Options::*field;
        // The starting folder is put in front as text: "../a.gba" keeps its dots, and a name that
        // is already absolute stays unchanged.
        std::string expected;
    } cases[] = {
        {{"m", "--gb", "cart.gb", "--save", "game.sav"},
         &board::Options::savePath,
         here + "game.sav"},
        {{"m", "--gb", "sub/cart.gb"}, &board::Options::romPath, here + "sub/cart.gb"},
        {{"m", "--gba", "../a.gba", "--save-type", "sram"},
         &board::Options::romPath,
         here + "../a.gba"},
        {{"m", "--gb-flash", "32K", "--flash-width", "8", "--rom", "f.gb"},
         &board::Options::romPath,
         here + "f.gb"},
        {{"m", "--empty", "--log", "board.log"}, &board::Options::logPath, here + "board.log"},
        {{"m", "--empty", "--next-gb", "next.gb"}, &board::Options::nextRomPath, here + "next.gb"},
        {{"m", "--empty", "--next-gba", "n.gba", "--next-save-type", "sram", "--next-save",
          "n.sav"},
         &board::Options::nextSavePath,
         here + "n.sav"},
        {{"m", "--gb", "/abs/cart.gb", "--save", "/abs/game.sav"},
         &board::Options::savePath,
         "/abs/game.sav"},
    };
    for (const auto &c : cases) {
        board::Options o;
        std::string error;
        // None of the named files is created, so the paths have to be completed without opening
        // them.
        ASSERT_TRUE(board::parseOptions(c.line, o, error)) << error;
        EXPECT_EQ(o.*c.field, c.expected) << c.line[1] << " " << c.line[2];
    }
}

// The next cartridge is made at start, with the first one's checks: a
// mistake shows when the board is mounted, not at the swap.
TEST(BoardOptionsLine, TheNextCartridgeIsCheckedLikeTheFirst) {
    char dir[] = "/tmp/kavo-options-next-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string plain = std::string(dir) + "/plain.gb"; // no save RAM
    // The default build has no save RAM, which the --next-save case below depends on.
    ASSERT_TRUE(testcart::writeFile(plain, testcart::buildGbRom(testcart::GbCartBuild())));
    const struct {
        std::vector<std::string> line;
        const char *errorHas; // nullptr: made
    } cases[] = {
        {{"/mnt", "--gb", plain, "--next-gb", plain}, nullptr},
        {{"/mnt", "--gb", plain, "--next-gb", plain + ".missing"}, "no such file"},
        {{"/mnt", "--gb", plain, "--next-gb", plain, "--next-save", plain + ".sav"}, "no save RAM"},
    };
    for (const auto &c : cases) {
        board::Options o;
        std::string error;
        // All three lines parse, even the one naming a missing file. A refusal can therefore come
        // only from makeNextSlot, which is called here without the first slot being made.
        ASSERT_TRUE(board::parseOptions(c.line, o, error)) << error;
        board::Slot next;
        const bool made = board::makeNextSlot(o, board::systemClock(), next, error);
        if (c.errorHas == nullptr) {
            EXPECT_TRUE(made) << error;
            EXPECT_NE(next.description.find("GB cartridge"), std::string::npos);
        } else {
            EXPECT_FALSE(made) << c.errorHas;
            EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
            // rfind with position 0 matches only at the very start, so the message must begin with
            // this prefix. It tells the user which of the two cartridges is meant, as the checks
            // are the same for both.
            EXPECT_EQ(error.rfind("the next cartridge: ", 0), 0u) << error;
        }
    }
    std::remove(plain.c_str());
    rmdir(dir);
}
