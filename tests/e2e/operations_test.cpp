// Every operation of the worker, end to end: the real worker run, the real
// mapper scripts and device layer, against the emulated board mounted with a
// builder cartridge. Outputs are compared with the images byte for byte.
#include "board_mount.h"
#include "cart_builder.h"
#include "data_home.h"
#include "e2e_support.h"
#include "worker/famicom_thread.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace testcart;
using e2e::prepare;
using e2e::TempDir;
using e2e::WorkerProbe;

namespace {

// A save pattern as the controller hands it back: MBC2 keeps 4 bits per cell
// and its upper nibble reads as set.
std::vector<uint8_t> savePattern(uint32_t size, uint32_t seed, bool nibbles) {
    std::vector<uint8_t> image = buildSaveImage(size, seed);
    if (nibbles) {
        for (uint8_t &b : image)
            b = static_cast<uint8_t>(0xF0 | (b & 0x0F));
    }
    return image;
}

bool logHas(const WorkerProbe &probe, const std::string &fragment) {
    return probe.text().find(fragment) != std::string::npos;
}

struct GbCase {
    const char *name;
    uint8_t cartType;
    uint8_t romSizeCode;
    uint8_t ramSizeCode;
    const char *script;
    uint32_t ramSize;   // 0: no save to move
    bool saveRefused;   // the script must refuse save transfers
    uint32_t romTooBig; // a ROM size the controller cannot address, or 0
};

// Test names show the case, not its bytes.
void PrintTo(const GbCase &c, std::ostream *os) {
    *os << c.name;
}

// Each controller at its largest ROM and RAM, and the smaller shapes that
// take a different path in the scripts (no banking, one RAM bank).
const GbCase kGbCases[] = {
    {"mbc0", 0x00, 0, 0, "gb_mbc0.nut", 0, false, 0x10000},
    {"mbc0_8k", 0x09, 0, 2, "gb_mbc0.nut", 8192, false, 0},
    {"mbc1_small", 0x01, 1, 0, "gb_mbc1.nut", 0, false, 0},
    {"mbc1_2m_32k", 0x03, 6, 3, "gb_mbc1.nut", 32768, false, 0x400000},
    {"mbc2", 0x06, 3, 0, "gb_mbc2.nut", 512, false, 0x80000},
    {"mbc3_2m_32k", 0x13, 6, 3, "gb_mbc3.nut", 32768, false, 0},
    {"mbc3_8k", 0x10, 2, 2, "gb_mbc3.nut", 8192, false, 0x800000},
    {"mbc5_8m_128k", 0x1B, 8, 4, "gb_mbc5.nut", 131072, false, 0},
    {"mbc5_64k_8k", 0x1B, 1, 2, "gb_mbc5.nut", 8192, false, 0},
    {"mbc7", 0x22, 5, 0, "gb_mbc7.nut", 512, true, 0},
    {"tama5", 0xFD, 4, 0, "gb_tama5.nut", 512, true, 0},
};

class GbCartridge : public ::testing::TestWithParam<GbCase> {};

TEST_P(GbCartridge, DumpsRomAndMovesSaveByteForByte) {
    const GbCase &c = GetParam();
    TempDir tmp;
    GbCartBuild build;
    build.cartType = c.cartType;
    build.romSizeCode = c.romSizeCode;
    build.ramSizeCode = c.ramSizeCode;
    build.seed = c.cartType;
    const std::vector<uint8_t> rom = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), rom));

    const bool nibbles = c.cartType == 0x06;
    const bool hasSave = c.ramSize != 0 && !c.saveRefused;
    std::vector<std::string> args{"--gb", tmp.path("cart.gb")};
    std::vector<uint8_t> stored;
    if (hasSave) {
        stored = savePattern(c.ramSize, 1, nibbles);
        ASSERT_TRUE(writeFile(tmp.path("board.sav"), stored));
        args.insert(args.end(), {"--save", tmp.path("board.sav")});
    }
    BoardMount board(args);
    board.setDrivesEnv();
    FamicomThread worker;
    WorkerProbe probe(worker);
    const int romSize = static_cast<int>(rom.size());
    const int ramSize = static_cast<int>(c.ramSize);

    prepare(worker, OpGbDumpRom, c.script, tmp.path("dump.gb"), romSize, ramSize);
    ASSERT_TRUE(probe.run()) << probe.text();
    EXPECT_EQ(readFile(tmp.path("dump.gb")), rom) << c.name;

    if (c.romTooBig != 0) {
        // Never a wrapped image: the script refuses and no file appears.
        prepare(worker, OpGbDumpRom, c.script, tmp.path("big.gb"), static_cast<int>(c.romTooBig),
                ramSize);
        EXPECT_FALSE(probe.run());
        EXPECT_TRUE(logHas(probe, std::to_string(c.romTooBig) + " bytes of ROM")) << probe.text();
        EXPECT_FALSE(e2e::fileExists(tmp.path("big.gb")));
    }

    if (c.saveRefused) {
        prepare(worker, OpGbDumpSave, c.script, tmp.path("save.sav"), romSize, ramSize);
        EXPECT_FALSE(probe.run());
        EXPECT_TRUE(logHas(probe, "no file was written")) << probe.text();
        EXPECT_FALSE(e2e::fileExists(tmp.path("save.sav")));

        // A save that cannot be read cannot be backed up: nothing is written.
        ASSERT_TRUE(writeFile(tmp.path("in.sav"), buildSaveImage(c.ramSize, 2)));
        prepare(worker, OpGbWriteSave, c.script, tmp.path("in.sav"), romSize, ramSize);
        EXPECT_FALSE(probe.run());
        EXPECT_TRUE(logHas(probe, "Nothing was written to the cartridge.")) << probe.text();
        EXPECT_FALSE(logHas(probe, "Start write save...")) << probe.text();
    }

    if (hasSave) {
        // What the board was loaded with comes out ...
        prepare(worker, OpGbDumpSave, c.script, tmp.path("save1.sav"), romSize, ramSize);
        ASSERT_TRUE(probe.run()) << probe.text();
        // A save file is the raw RAM image, for a cartridge with a clock
        // (types 0Fh/10h) too: the clock travels only when asked for.
        EXPECT_EQ(readFile(tmp.path("save1.sav")), stored);

        // ... and what is written goes in, every bank in its place, after
        // the save it replaces was backed up.
        const std::vector<uint8_t> written = savePattern(c.ramSize, 7, nibbles);
        ASSERT_TRUE(writeFile(tmp.path("in.sav"), written));
        prepare(worker, OpGbWriteSave, c.script, tmp.path("in.sav"), romSize, ramSize);
        worker.cartridgeName = QString::fromLatin1(c.name);
        ASSERT_TRUE(probe.run()) << probe.text();
        EXPECT_EQ(e2e::newestBackup(c.name), stored);
        prepare(worker, OpGbDumpSave, c.script, tmp.path("save2.sav"), romSize, ramSize);
        ASSERT_TRUE(probe.run()) << probe.text();
        EXPECT_EQ(readFile(tmp.path("save2.sav")), written);

        // Read back with verification on, the save compares equal: for MBC2
        // the open-bus upper nibbles are no difference.
        prepare(worker, OpGbWriteSave, c.script, tmp.path("in.sav"), romSize, ramSize);
        worker.verify = true;
        ASSERT_TRUE(probe.run()) << probe.text();
        worker.verify = false;
        EXPECT_TRUE(probe.lines().contains(QStringLiteral("Verify OK."))) << probe.text();

        // The board keeps it: its save file after unmount holds the same,
        // and a cartridge with a clock (MBC3 + timer) the clock's 48 bytes
        // after it.
        EXPECT_EQ(board.unmount(), "");
        std::vector<uint8_t> boardSave = readFile(tmp.path("board.sav"));
        const size_t clockBytes = (c.cartType == 0x0F || c.cartType == 0x10) ? 48 : 0;
        ASSERT_EQ(boardSave.size(), written.size() + clockBytes);
        boardSave.resize(written.size());
        EXPECT_EQ(boardSave, written);
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, GbCartridge, ::testing::ValuesIn(kGbCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct GbaCase {
    const char *name;
    const char *saveType;
    int ramType; // settings' save type: 0 SRAM, 1 FLASH, 2 EEPROM
    uint32_t ramSize;
    uint32_t romSize;
};

void PrintTo(const GbaCase &c, std::ostream *os) {
    *os << c.name;
}

const GbaCase kGbaCases[] = {
    {"sram", "sram", 0, 32768, 4u << 20},           {"flash64", "flash64", 1, 65536, 1u << 20},
    {"flash128", "flash128", 1, 131072, 32u << 20}, {"eeprom4k", "eeprom4k", 2, 512, 8u << 20},
    {"eeprom64k", "eeprom64k", 2, 8192, 16u << 20},
};

class GbaCartridge : public ::testing::TestWithParam<GbaCase> {};

TEST_P(GbaCartridge, DumpsRomAndMovesSaveByteForByte) {
    const GbaCase &c = GetParam();
    TempDir tmp;
    GbaCartBuild build;
    build.romSize = c.romSize;
    build.seed = c.ramSize;
    const std::vector<uint8_t> rom = buildGbaRom(build);
    ASSERT_TRUE(writeFile(tmp.path("cart.gba"), rom));
    const std::vector<uint8_t> stored = buildSaveImage(c.ramSize, 3);
    ASSERT_TRUE(writeFile(tmp.path("board.sav"), stored));

    BoardMount board({"--gba", tmp.path("cart.gba"), "--save-type", c.saveType, "--save",
                      tmp.path("board.sav")});
    board.setDrivesEnv();
    FamicomThread worker;
    WorkerProbe probe(worker);
    worker.gbaRamType = c.ramType;
    const int romSize = static_cast<int>(c.romSize);
    const int ramSize = static_cast<int>(c.ramSize);

    prepare(worker, OpGbaDumpRom, "gba.nut", tmp.path("dump.gba"), romSize, ramSize);
    ASSERT_TRUE(probe.run()) << probe.text();
    EXPECT_EQ(readFile(tmp.path("dump.gba")), rom);

    prepare(worker, OpGbaDumpSave, "gba.nut", tmp.path("save1.sav"), romSize, ramSize);
    ASSERT_TRUE(probe.run()) << probe.text();
    EXPECT_EQ(readFile(tmp.path("save1.sav")), stored);

    const std::vector<uint8_t> written = buildSaveImage(c.ramSize, 9);
    ASSERT_TRUE(writeFile(tmp.path("in.sav"), written));
    prepare(worker, OpGbaWriteSave, "gba.nut", tmp.path("in.sav"), romSize, ramSize);
    worker.cartridgeName = QString::fromLatin1(c.name);
    ASSERT_TRUE(probe.run()) << probe.text();
    EXPECT_EQ(e2e::newestBackup(c.name), stored);
    // Only flash saves are erased first, and only after the chip read blank
    // does the write begin.
    const QStringList lines = probe.lines();
    const int erased = static_cast<int>(lines.indexOf(QStringLiteral("Erase flash chip finish.")));
    const int writing = static_cast<int>(lines.indexOf(QStringLiteral("Start write save...")));
    if (c.ramType == 1) {
        EXPECT_GE(erased, 0) << probe.text();
        EXPECT_GT(writing, erased);
    } else {
        EXPECT_EQ(erased, -1) << probe.text();
    }

    prepare(worker, OpGbaDumpSave, "gba.nut", tmp.path("save2.sav"), romSize, ramSize);
    ASSERT_TRUE(probe.run()) << probe.text();
    EXPECT_EQ(readFile(tmp.path("save2.sav")), written);
}

INSTANTIATE_TEST_SUITE_P(SaveTypes, GbaCartridge, ::testing::ValuesIn(kGbaCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GbaRom, DumpBeyondTheAddressRangeFailsWithoutAFile) {
    TempDir tmp;
    GbaCartBuild build;
    build.romSize = 1u << 20;
    ASSERT_TRUE(writeFile(tmp.path("cart.gba"), buildGbaRom(build)));
    BoardMount board({"--gba", tmp.path("cart.gba"), "--save-type", "none"});
    board.setDrivesEnv();
    FamicomThread worker;
    WorkerProbe probe(worker);

    prepare(worker, OpGbaDumpRom, "gba.nut", tmp.path("dump.gba"), 64 << 20, 32768);
    EXPECT_FALSE(probe.run());
    EXPECT_TRUE(logHas(probe, "67108864 bytes of ROM")) << probe.text();
    EXPECT_FALSE(e2e::fileExists(tmp.path("dump.gba")));
}

// Without verification every write still reads back its last 4 KiB: a byte
// the cartridge took wrongly there fails the run at its offset.
struct TailCase {
    const char *name;
    int operation;
    const char *saveType; // GBA save type for the board; null: a GB cartridge
    int ramType;
    uint32_t size;
    uint32_t corruptAt; // the written byte that arrives with a bit flipped
};

void PrintTo(const TailCase &c, std::ostream *os) {
    *os << c.name;
}

const TailCase kTailCases[] = {
    {"gb_mbc5_save", OpGbWriteSave, nullptr, 0, 32768, 0x7FF0},
    {"gba_sram", OpGbaWriteSave, "sram", 0, 32768, 0x7000},
    {"gba_flash64", OpGbaWriteSave, "flash64", 1, 65536, 0xF123},
    {"gba_eeprom64k", OpGbaWriteSave, "eeprom64k", 2, 8192, 0x1FFF},
    {"gb_flash", OpGbFlashRom, nullptr, 0, 65536, 0xFFFF},
};

class WriteTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(WriteTail, ABadByteInTheLastBlockFailsWithoutVerify) {
    const TailCase &c = GetParam();
    TempDir tmp;
    GbCartBuild gb;
    gb.cartType = 0x1B;
    gb.romSizeCode = 1; // 64 KiB
    gb.ramSizeCode = 3; // 32 KiB
    std::vector<std::string> args;
    if (c.saveType) {
        GbaCartBuild build;
        build.romSize = 1u << 20;
        ASSERT_TRUE(writeFile(tmp.path("cart.gba"), buildGbaRom(build)));
        ASSERT_TRUE(writeFile(tmp.path("board.sav"), buildSaveImage(c.size, 3)));
        args = {"--gba",  tmp.path("cart.gba"),  "--save-type", c.saveType,
                "--save", tmp.path("board.sav"), "--erase-ms",  "50"};
    } else if (c.operation == OpGbFlashRom) {
        args = {"--gb-flash", std::to_string(1u << 20), "--flash-width", "8", "--erase-ms", "50"};
    } else {
        ASSERT_TRUE(writeFile(tmp.path("cart.gb"), buildGbRom(gb)));
        args = {"--gb", tmp.path("cart.gb")};
    }
    args.insert(args.end(), {"--corrupt-write", std::to_string(c.corruptAt)});
    BoardMount board(args);
    board.setDrivesEnv();
    FamicomThread worker;
    WorkerProbe probe(worker);
    worker.gbaRamType = c.ramType;
    gb.seed = 9;
    ASSERT_TRUE(writeFile(tmp.path("in.bin"), c.operation == OpGbFlashRom
                                                  ? buildGbRom(gb)
                                                  : buildSaveImage(c.size, 9)));
    const char *script = c.saveType ? "gba.nut" : "gb_mbc5.nut";
    prepare(worker, c.operation, script, tmp.path("in.bin"), 1 << 20, static_cast<int>(c.size));
    EXPECT_FALSE(probe.run()) << probe.text();
    std::ostringstream line;
    line << "Verify failed at 0x" << std::uppercase << std::hex << c.corruptAt << ".";
    EXPECT_TRUE(probe.lines().contains(QString::fromStdString(line.str()))) << probe.text();
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteTail, ::testing::ValuesIn(kTailCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const testsupport::DataHome dataHome;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
