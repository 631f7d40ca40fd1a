// kavo-cli end to end: the program run as a user runs it, against the
// emulated board, its stdout, stderr, exit status and files compared exactly.
#include "board_mount.h"
#include "cart_builder.h"
#include "crc_forge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// drives: the KAVO_DRIVES value the program sees.
CliResult runCli(const QStringList &arguments, const std::string &drives) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KAVO_DRIVES", QString::fromStdString(drives));
    process.setProcessEnvironment(environment);
    process.start(KAVO_CLI_PATH, arguments);
    CliResult result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = "kavo-cli did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

std::string describe(const CliResult &result) {
    return "exit " + std::to_string(result.exitCode) + "\n--- stdout\n" + result.out.toStdString() +
           "--- stderr\n" + result.err.toStdString();
}

const QString kRule(40, '-');

class Cli : public ::testing::Test {
protected:
    std::string path(const std::string &name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string write(const std::string &name, const std::vector<uint8_t> &data) const {
        const std::string file = path(name);
        EXPECT_TRUE(testcart::writeFile(file, data)) << file;
        return file;
    }
    QTemporaryDir dir_;
};

std::vector<uint8_t> gbCart() {
    testcart::GbCartSpec spec;
    spec.title = "CLI GB";
    spec.cartType = 0x1B; // MBC5+RAM+BATTERY
    spec.romSizeCode = 0x02;
    spec.ramSizeCode = 0x03;
    return testcart::buildGbRom(spec);
}

// A listed release (FBME, 1 MiB, CRC-32 C9EBC17D) built to match the list.
std::vector<uint8_t> listedGbaCart() {
    testcart::GbaCartSpec spec;
    spec.gameCode = "FBME";
    spec.romSize = 1u << 20;
    std::vector<uint8_t> rom = testcart::buildGbaRom(spec);
    testcart::forceCrc32(rom, 0xC9EBC17D);
    return rom;
}

const QStringList kDeviceLines = {"--Device information--", "Driver label: KAVOBOARD",
                                  "Device firmware: KDX_PCB02_FW303"};

TEST_F(Cli, InfoReportsTheCartridgeAsTheWindowDoes) {
    struct Case {
        const char *name;
        std::vector<std::string> board;
        QStringList cartridgeLines;
    };
    const std::string gb = write("info.gb", gbCart());
    const std::string gba = write("info.gba", listedGbaCart());
    const Case cases[] = {
        {"gb",
         {"--gb", gb},
         {"--GB/GBC Cartridge information--", "Title: CLI GB", "Cart type: ROM+MBC5+RAM+BATT",
          "ROM Size: 128KB", "RAM Size: 32KB", kRule}},
        {"gba",
         {"--gba", gba, "--save-type", "eeprom4k"},
         {"--GBA Cartridge information--", "Title: Classic NES Series - Bomberman (USA, Euro)",
          "Year: 2004", "Publisher: Nintendo", "ROM Size: 1024KB", "RAM Size: 512B", kRule}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testcart::BoardMount board(c.board);
        const CliResult result = runCli({"info"}, board.drivesEntry());
        EXPECT_EQ(result.exitCode, 0) << describe(result);
        EXPECT_EQ(result.lines(), kDeviceLines + c.cartridgeLines) << describe(result);
        EXPECT_TRUE(result.err.isEmpty()) << describe(result);
    }
}

// --auto takes the detected sizes; the file is the cartridge byte for byte,
// and the check lines say whether the image looks right.
TEST_F(Cli, DumpRomAutoWritesTheImageAndChecksIt) {
    struct Case {
        const char *name;
        std::vector<uint8_t> rom;
        bool gba;
        QStringList checkLines; // after CRC32 and SHA-1
    };
    std::vector<uint8_t> dirtyGb = gbCart();
    dirtyGb[0x5000] ^= 0x10;
    std::vector<uint8_t> dirtyGba = listedGbaCart();
    dirtyGba[0x1234] ^= 0x10;
    const Case cases[] = {
        {"gb clean", gbCart(), false, {"Header checksum OK", "Global checksum OK"}},
        {"gb dirty", dirtyGb, false, {"Header checksum OK", "Global checksum mismatch"}},
        {"gba listed",
         listedGbaCart(),
         true,
         {"Complement check OK",
          "Verified good dump: Classic NES Series - Bomberman (USA, Europe)"}},
        {"gba dirty", dirtyGba, true, {"Complement check OK", "Not a known good dump (CRC32 "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rom = write("cart.rom", c.rom);
        const std::string out = path("dump.rom");
        std::vector<std::string> args = {c.gba ? "--gba" : "--gb", rom};
        if (c.gba)
            args.insert(args.end(), {"--save-type", "eeprom4k"});
        testcart::BoardMount board(args);
        const CliResult result =
            runCli({"dump-rom", QString::fromStdString(out), "--auto"}, board.drivesEntry());
        ASSERT_EQ(result.exitCode, 0) << describe(result);
        EXPECT_EQ(testcart::readFile(out), c.rom);

        const QStringList lines = result.lines();
        const int start = lines.indexOf("Reading data from ROM to file:");
        ASSERT_GE(start, 0) << describe(result);
        const QStringList run = lines.mid(start);
        ASSERT_EQ(run.size(), 9 + c.checkLines.size()) << describe(result);
        EXPECT_EQ(run.mid(1, 3), QStringList({QString::fromStdString(out), "Start dump rom...",
                                              "Dump rom finish."}));
        EXPECT_TRUE(run[4].startsWith("CRC32: ")) << run[4].toStdString();
        EXPECT_TRUE(run[5].startsWith("SHA-1: ")) << run[5].toStdString();
        for (int i = 0; i < c.checkLines.size(); ++i)
            EXPECT_TRUE(run[6 + i].startsWith(c.checkLines[i])) << run[6 + i].toStdString();
        EXPECT_TRUE(run[6 + c.checkLines.size()].startsWith(
            QString("Transferred %1 bytes in ").arg(c.rom.size())))
            << describe(result);
        EXPECT_EQ(run.mid(run.size() - 2), QStringList({">Success!", kRule}));
    }
}

TEST_F(Cli, UsageErrorsExitWithTwoAndListTheValidValues) {
    struct Case {
        QStringList arguments;
        const char *message;
    };
    const Case cases[] = {
        {{"dump-rom", "x.gb", "--rom-size", "1000"},
         "--rom-size: '1000' is not offered for gb; valid values: 32768, 65536, 131072, 262144, "
         "524288, 1048576, 2097152, 4194304, 8388608"},
        {{"read-save", "x.sav", "--system", "gba", "--save-type", "flash", "--ram-size", "32768"},
         "--ram-size: '32768' is not offered for gba flash saves; valid values: 65536, 131072"},
        {{"dump-rom", "x.gb", "--mbc", "MBC9"},
         "--mbc: 'MBC9' is not offered; valid values: NONE, MBC1, MBC2, MBC3, MBC5, MBC7, TAMA5"},
        {{"dump-rom", "x.gb", "--system", "gba", "--mbc", "MBC1"},
         "--mbc applies to gb cartridges only"},
        {{"dump-rom"}, "dump-rom takes exactly one FILE"},
        {{"erase", "x"}, "unknown command 'erase'"},
        {{"info", "--frobnicate"}, "Unknown option 'frobnicate'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // No board at all: a usage error must come before any board access.
        const CliResult result = runCli(c.arguments, "E=" + path("absent"));
        EXPECT_EQ(result.exitCode, 2) << describe(result);
        EXPECT_TRUE(result.out.isEmpty()) << describe(result);
        EXPECT_TRUE(result.err.startsWith(QString("kavo-cli: ") + c.message)) << describe(result);
    }
    const CliResult help = runCli({"--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    for (const char *option : {"--system", "--mbc", "--rom-size", "--ram-size", "--save-type",
                               "--auto", "--verify", "KAVO_DRIVES"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const CliResult version = runCli({"--version"}, "E=" + path("absent"));
    EXPECT_EQ(version.exitCode, 0) << describe(version);
    EXPECT_EQ(version.out, QStringLiteral("kavo-cli " KAVO_VERSION "\n")) << describe(version);
}

TEST_F(Cli, NoBoardFailsWithTheWorkersLine) {
    const std::string out = path("never.gb");
    const CliResult result =
        runCli({"dump-rom", QString::fromStdString(out)}, "E=" + path("absent"));
    EXPECT_EQ(result.exitCode, 1) << describe(result);
    EXPECT_EQ(result.lines(),
              QStringList({"Reading data from ROM to file:", QString::fromStdString(out),
                           "Can not found device.", ">Operation failure.", kRule}))
        << describe(result);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));

    const CliResult info = runCli({"info"}, "E=" + path("absent"));
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.lines(), QStringList({"Can not found dump device."}));
}

// The written range read back through the script's own dump entry: a board
// that flips one byte on its way to the cartridge is caught at that offset.
TEST_F(Cli, VerifyAfterWriteFindsTheCorruptedByte) {
    struct Case {
        const char *name;
        std::vector<std::string> board;
        QStringList options;
        uint32_t saveSize;
        std::vector<QString> eraseLines;
    };
    const std::string gb = write("verify.gb", gbCart());
    const std::string gba = write("verify.gba", listedGbaCart());
    const Case cases[] = {
        {"gb sram", {"--gb", gb}, {"--auto"}, 32768, {}},
        {"gba flash 128k",
         {"--gba", gba, "--save-type", "flash128", "--erase-ms", "10"},
         {"--system", "gba", "--save-type", "flash", "--ram-size", "131072"},
         131072,
         {"Start erase flash chip...", "Erase flash chip finish."}},
    };
    for (const Case &c : cases) {
        for (const bool corrupt : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (corrupt ? " corrupt" : " clean"));
            const std::string save = write("in.sav", testcart::buildSaveImage(c.saveSize, 7));
            std::vector<std::string> boardArgs = c.board;
            if (corrupt)
                boardArgs.insert(boardArgs.end(), {"--corrupt-write", "4660"}); // 0x1234
            testcart::BoardMount board(boardArgs);
            const CliResult result = runCli(
                QStringList({"write-save", QString::fromStdString(save), "--verify"}) + c.options,
                board.drivesEntry());
            EXPECT_EQ(result.exitCode, corrupt ? 1 : 0) << describe(result);
            QStringList run = result.lines();
            run = run.mid(run.indexOf("Writing save to cartridge from file:"));
            QStringList expected = {
                "Writing save to cartridge from file:", QString::fromStdString(save),
                "Read file :" + QString::fromStdString(save),
                QString("Read %1 Bytes").arg(c.saveSize)};
            for (const QString &line : c.eraseLines)
                expected << line;
            expected << "Start write save..."
                     << "Write save finish."
                     << (corrupt ? "Verify failed at 0x1234." : "Verify OK.");
            ASSERT_EQ(run.size(), expected.size() + 3) << describe(result);
            EXPECT_EQ(run.mid(0, expected.size()), expected) << describe(result);
            EXPECT_TRUE(run[expected.size()].startsWith(
                QString("Transferred %1 bytes in ").arg(2 * c.saveSize)))
                << describe(result);
            EXPECT_EQ(run.mid(expected.size() + 1),
                      QStringList({corrupt ? ">Operation failure." : ">Success!", kRule}));
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
