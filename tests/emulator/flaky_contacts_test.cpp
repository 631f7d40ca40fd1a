// Flaky contacts: a flaky bank's first reads each come back one bit wrong,
// somewhere else each time, then right; a flip rate is repeatable from its
// seed; the cartridge itself never changes.
#include "cart_builder.h"
#include "frame_builder.h"
#include "options.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <unistd.h>

using namespace frametest;

namespace {

// Owns a fresh folder for one test. The destructor deletes just the two cartridge names, and rmdir
// succeeds only on an empty folder, so a test that puts another file here must add its name to the
// list or the folder stays behind.
struct TempFolder {
    std::string path;
    TempFolder() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a string literal.
        char dir[] = "/tmp/kavo-flaky-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            throw std::runtime_error("mkdtemp");
        path = dir;
    }
    ~TempFolder() {
        for (const char *name : {"/cart.gb", "/cart.gba"})
            std::remove((path + name).c_str());
        rmdir(path.c_str());
    }
};

// The cartridges of the table, each written once.
struct Carts {
    // Members are built in the order they are declared, and both paths below read folder.path, so
    // folder must stay first. It is also destroyed last.
    TempFolder folder;
    std::string gbPath = folder.path + "/cart.gb";
    std::string gbaPath = folder.path + "/cart.gba";
    std::vector<uint8_t> gb;
    std::vector<uint8_t> gba;
    Carts() {
        testcart::GbCartBuild build;
        build.cartType = 0x1B; // MBC5 + RAM + battery
        build.romSizeCode = 3; // 16 banks
        build.ramSizeCode = 3; // 32 KiB: 4 banks
        gb = testcart::buildGbRom(build);
        testcart::GbaCartBuild gbaBuild;
        // 4 MiB make four windows of 1 MiB, numbered 0 to 3. The tests rely on this: windows 2 and
        // 3 are read, and bank 4 must be refused as the first one past the end.
        gbaBuild.romSize = 4u << 20;
        gba = testcart::buildGbaRom(gbaBuild);
        if (!testcart::writeFile(gbPath, gb) || !testcart::writeFile(gbaPath, gba))
            throw std::runtime_error("cannot write the test cartridges");
    }
};

// The board kavo-board serves for these arguments.
std::unique_ptr<board::Board> boardFor(const std::vector<std::string> &args) {
    // The first argument is the mount point, as on the real command line. Nothing is mounted here,
    // because the board object is driven directly.
    std::vector<std::string> line{"/mnt"};
    line.insert(line.end(), args.begin(), args.end());
    board::Options options;
    std::string error;
    board::Slot slot;
    // makeSlot runs only when the options parse. Either failure ends in an exception carrying the
    // error text, which the test of refused options searches.
    if (!board::parseOptions(line, options, error) ||
        !board::makeSlot(options, board::systemClock(), slot, error))
        throw std::runtime_error(error);
    // The cartridge moves out of the slot into the board, which owns it from here on. Tests reach
    // it again through cartridge().
    auto b = std::make_unique<board::Board>(std::move(slot.cartridge), "T");
    b->setOptions(board::boardOptions(options));
    return b;
}

using Bytes = std::vector<uint8_t>;

// There is no range check: at + len must not go past the end of the image.
Bytes slice(const Bytes &image, size_t at, size_t len) {
    return Bytes(image.begin() + at, image.begin() + at + len);
}

// One read as the program makes it, and what it returns on a sound board.
struct Read {
    std::function<Bytes(board::Board &)> read;
    std::function<Bytes(board::Board &)> expected;
};

// Bank 0 is read at window offset 0 without any bank write. Other banks are switched in by a write
// to 0x2000 and appear at 0x4000; bank 5 is compared with the image from 0x14000. The ROM is
// captured by reference, so it must outlive the returned Read.
Read gbRomBank(const Bytes &rom, uint32_t bank) {
    return {[bank](board::Board &b) {
                if (bank == 0)
                    return window(b, 0, 0x4000);
                send(b, gbBusWrite(0x2000, static_cast<uint8_t>(bank)));
                return window(b, 0x4000, 0x4000);
            },
            [&rom, bank](board::Board &) { return slice(rom, bank * 0x4000u, 0x4000); }};
}

Read gbSaveBank(uint32_t bank) {
    return {[bank](board::Board &b) {
                // The write of 0x0A to 0x0000 opens the save memory and the one to 0x4000 picks
                // the bank. Both are sent before each read, so the reads do not depend on what ran
                // earlier.
                send(b, {gbBusWrite(0x0000, 0x0A), gbBusWrite(0x4000, static_cast<uint8_t>(bank))});
                return window(b, 0xA000, 0x2000);
            },
            [bank](board::Board &b) {
                return slice(b.cartridge().saveImage(), bank * 0x2000u, 0x2000);
            }};
}

// 128 KiB of a 1 MiB window: one read request as the kernel cuts them.
Read gbaRomWindow(const Bytes &rom, uint32_t window) {
    return {[window](board::Board &b) {
                // The frame's ROM address counts 16-bit units, so the byte offset is halved:
                // window 2 starts at byte 0x200000 and is sent as 0x100000.
                send(b, gba(CmdGbaRomAddress, (window << 20) / 2, 0));
                // The parameter named window hides the function of that name, so the call must be
                // qualified.
                return frametest::window(b, 0, 0x20000);
            },
            [&rom, window](board::Board &) { return slice(rom, window << 20, 0x20000); }};
}

// The same length goes into the request frame and into the reply read. For saves the address
// counts bytes, unlike the ROM address, and so it also indexes the save image directly.
Read gbaSave(uint8_t code, uint32_t address, uint16_t length) {
    return {[=](board::Board &b) {
                send(b, gba(code, address, length));
                return replyBytes(b, length);
            },
            [=](board::Board &b) { return slice(b.cartridge().saveImage(), address, length); }};
}

// Where two equal-sized reads differ: (byte, bit) pairs.
std::vector<std::pair<size_t, int>> differences(const Bytes &got, const Bytes &expected) {
    // For example, 0x05 read where 0x01 was expected at index 3 gives the single pair (3, 2). Two
    // flipped bits in one byte give two pairs.
    std::vector<std::pair<size_t, int>> out;
    for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (((got[i] ^ expected[i]) >> bit) & 1)
                out.emplace_back(i, bit);
    return out;
}

} // namespace

TEST(FlakyContacts, AFlakyBanksFirstReadsEachFlipAnotherBitThenReadRight) {
    const Carts carts;
    const std::string gbaFlash[] = {"--gba", carts.gbaPath, "--save-type", "flash128"};
    // In the arguments "5:3" means bank 5 with three flaky reads. The second number must equal
    // reads, since the loop expects exactly one flip in each of that many reads and none after
    // them.
    struct Case {
        const char *name;
        bool gba;
        std::vector<std::string> args;
        uint32_t reads; // K
        Read flaky;
        // The SRAM and EEPROM rows make bank 0 of the save flaky and take a ROM window as the
        // sound one.
        Read other; // a bank of the same memory that stays sound
    } cases[] = {
        {"GB ROM bank 5",
         false,
         {"--gb", carts.gbPath, "--flaky-bank", "5:3"},
         3,
         gbRomBank(carts.gb, 5),
         gbRomBank(carts.gb, 6)},
        {"GB ROM bank 0 (the header)",
         false,
         {"--gb", carts.gbPath, "--flaky-bank", "0:1"},
         1,
         gbRomBank(carts.gb, 0),
         gbRomBank(carts.gb, 1)},
        {"GBA ROM window 2",
         true,
         {"--gba", carts.gbaPath, "--save-type", "none", "--flaky-bank", "2:2"},
         2,
         gbaRomWindow(carts.gba, 2),
         gbaRomWindow(carts.gba, 3)},
        {"GB save bank 1",
         false,
         {"--gb", carts.gbPath, "--flaky-save-bank", "1:2"},
         2,
         gbSaveBank(1),
         gbSaveBank(2)},
        {"GBA flash save bank 1",
         true,
         {gbaFlash[0], gbaFlash[1], gbaFlash[2], gbaFlash[3], "--flaky-save-bank", "1:2"},
         2,
         gbaSave(CmdGbaFlash128Read, 0x10000, 4096),
         gbaSave(CmdGbaFlash128Read, 0x0000, 4096)},
        {"GBA SRAM",
         true,
         {"--gba", carts.gbaPath, "--save-type", "sram", "--flaky-save-bank", "0:2", "--seed", "9"},
         2,
         gbaSave(CmdGbaSramRead, 0x1000, 4096),
         gbaRomWindow(carts.gba, 0)},
        {"GBA EEPROM",
         true,
         {"--gba", carts.gbaPath, "--save-type", "eeprom64k", "--flaky-save-bank", "0:1"},
         1,
         gbaSave(CmdGbaEeprom64kRead, 0, 0x2000),
         gbaRomWindow(carts.gba, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new board, so the count of flaky reads starts afresh.
        auto b = boardFor(c.args);
        if (c.gba)
            enterGba(*b);
        else
            enterGb(*b);
        std::vector<std::string> flips; // the board log's flip lines
        b->setLog([&flips](const std::string &line) {
            if (line.rfind("flaky: ", 0) == 0)
                flips.push_back(line);
        });
        // Taken from the cartridge and not through a window read, so it uses up none of the flaky
        // reads. The same holds for the expected() calls.
        const Bytes saveBefore = b->cartridge().saveImage();
        std::set<size_t> bytes;
        std::set<std::pair<size_t, int>> places;
        int lastBit = -1;
        for (uint32_t read = 1; read <= c.reads; ++read) {
            // The sound bank is read in every round before the flaky one. If reads of other banks
            // counted towards the limit, the flaky bank would turn right too early and the check
            // for one difference would fail.
            EXPECT_EQ(c.other.read(*b), c.other.expected(*b)) << "other bank, read " << read;
            const auto diff = differences(c.flaky.read(*b), c.flaky.expected(*b));
            // This must be an ASSERT, because diff[0] is used right after it and an empty result
            // would be read out of bounds.
            ASSERT_EQ(diff.size(), 1u) << "read " << read;
            // insert().second is false when the byte position is already in the set, so a byte may
            // not be hit twice in the whole row. The bit number is compared only with that of the
            // read just before; -1 lets the first read pass.
            EXPECT_TRUE(bytes.insert(diff[0].first).second) << "same byte again, read " << read;
            EXPECT_NE(diff[0].second, lastBit) << "same bit again, read " << read;
            lastBit = diff[0].second;
            places.insert(diff[0]);
        }
        EXPECT_EQ(places.size(), c.reads);
        // Each flip is logged once, and the last line has to end in a form such as "read 3 of 3)".
        ASSERT_EQ(flips.size(), c.reads);
        const std::string lastRead =
            "read " + std::to_string(c.reads) + " of " + std::to_string(c.reads) + ")";
        EXPECT_NE(flips.back().find(lastRead), std::string::npos) << flips.back();
        for (int after = 0; after < 2; ++after)
            EXPECT_EQ(c.flaky.read(*b), c.flaky.expected(*b)) << "read " << c.reads + 1 + after;
        EXPECT_EQ(b->cartridge().saveImage(), saveBefore);
    }
}

TEST(FlakyContacts, ARateFlipsRepeatablyFromItsSeedAndZeroFlipsNothing) {
    const Carts carts;
    // The whole GBA ROM in read requests of 128 KiB, then the GB save.
    auto readAll = [&](const std::vector<std::string> &rateArgs) {
        std::vector<std::string> gbaArgs{"--gba", carts.gbaPath, "--save-type", "none"};
        gbaArgs.insert(gbaArgs.end(), rateArgs.begin(), rateArgs.end());
        auto b = boardFor(gbaArgs);
        enterGba(*b);
        Bytes all;
        // 4 MiB in steps of 128 KiB make 32 requests. The order and size of the reads belong to
        // what is repeated, so both runs of a seed go through this same loop.
        for (uint32_t at = 0; at < carts.gba.size(); at += 0x20000) {
            send(*b, gba(CmdGbaRomAddress, at / 2, 0));
            const Bytes part = window(*b, 0, 0x20000);
            all.insert(all.end(), part.begin(), part.end());
        }
        std::vector<std::string> gbArgs{"--gb", carts.gbPath};
        gbArgs.insert(gbArgs.end(), rateArgs.begin(), rateArgs.end());
        auto gbBoard = boardFor(gbArgs);
        enterGb(*gbBoard);
        const Read save = gbSaveBank(0);
        // The reference comes straight from the cartridge and stays free of flips at any rate.
        const Bytes clean = save.expected(*gbBoard);
        // The pair holds the whole ROM as it was read and the number of wrong bits over four reads
        // of the 8 KiB save bank.
        std::pair<Bytes, size_t> out{all, 0};
        for (int read = 0; read < 4; ++read)
            out.second += differences(save.read(*gbBoard), clean).size();
        return out;
    };
    const auto plain = readAll({});
    ASSERT_EQ(plain.first, carts.gba);
    // A rate of 0 has to give the same bytes and the same count as no rate option at all.
    EXPECT_EQ(readAll({"--flaky-rate", "0"}), plain);

    const auto first = readAll({"--flaky-rate", "0.001", "--seed", "7"});
    // readAll builds new boards on every call, so equal results come from the seed and not from
    // state left by the run before.
    EXPECT_EQ(readAll({"--flaky-rate", "0.001", "--seed", "7"}), first);
    // Only the ROM bytes are compared here, because two seeds could by chance give the same number
    // of save flips.
    EXPECT_NE(readAll({"--flaky-rate", "0.001", "--seed", "8"}).first, first.first);
    // One bit in each flipped byte, about one byte in a thousand.
    size_t flipped = 0;
    for (size_t i = 0; i < carts.gba.size(); ++i) {
        const uint8_t x = static_cast<uint8_t>(first.first[i] ^ carts.gba[i]);
        if (x != 0) {
            ++flipped;
            EXPECT_EQ(std::bitset<8>(x).count(), 1u) << "byte " << i;
        }
    }
    // 4194304 bytes at 0.001 give about 4194 flips. The limits of 2097 and 8388 leave a factor of
    // two on both sides.
    EXPECT_GT(flipped, carts.gba.size() / 2000);
    EXPECT_LT(flipped, carts.gba.size() / 500);
    // Save reads flip too: 32 KiB read at 0.001 is some 30 flips.
    EXPECT_GT(first.second, 5u);
    EXPECT_EQ(plain.second, 0u);
}

TEST(FlakyContacts, BanksPastTheMemoryAndMisfitOptionsAreRefused) {
    const Carts carts;
    // errorHas is a fragment of the message and not the whole of it. A ROM of 16 banks ends at
    // bank 15, so "16:1" is the first bank refused, and "3:0" fails because a flaky bank needs at
    // least one flaky read.
    struct Case {
        std::vector<std::string> args;
        const char *errorHas;
    } cases[] = {
        {{"--gb", carts.gbPath, "--flaky-bank", "16:1"}, "the ROM has 16 banks of 16 KiB"},
        {{"--gb", carts.gbPath, "--flaky-save-bank", "4:1"},
         "the save memory has 4 banks of 8 KiB"},
        {{"--gba", carts.gbaPath, "--save-type", "none", "--flaky-bank", "4:1"},
         "the ROM has 4 banks of 1024 KiB"},
        {{"--gba", carts.gbaPath, "--save-type", "flash64", "--flaky-save-bank", "1:1"},
         "the save memory has 1 bank of 64 KiB"},
        {{"--gb", carts.gbPath, "--flaky-bank", "3"}, "not BANK:READS"},
        {{"--gb", carts.gbPath, "--flaky-bank", "3:0"}, "not BANK:READS"},
        {{"--gb", carts.gbPath, "--flaky-bank", "3:1", "--flaky-bank", "3:2"}, "given twice"},
        {{"--gb", carts.gbPath, "--flaky-rate", "1.5"}, "not a probability"},
        {{"--gb", carts.gbPath, "--flaky-rate", "0.1x"}, "not a probability"},
        {{"--gb", carts.gbPath, "--seed", "4"}, "--seed belongs"},
        {{"--empty", "--flaky-rate", "0.1"}, "need a cartridge"},
        {{"--gb-flash", "64K", "--flash-width", "8", "--flaky-save-bank", "0:1"},
         "has no save memory"},
    };
    for (const Case &c : cases) {
        // The string stays empty when the board is built without complaint. The search then finds
        // nothing, and the row fails as it should.
        std::string error;
        try {
            boardFor(c.args);
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << c.errorHas << ": " << error;
    }
}
