// kavo-cli against GBA cartridges the game list does not know: Info measures
// the ROM size and the save type on the emulated board, --auto takes what was
// measured, and the save memory holds what it held before.
#include "board_mount.h"
#include "cart_builder.h"
#include "cli_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using testsupport::CliResult;
using testsupport::describe;

CliResult runCli(const QStringList &arguments, const std::string &drives) {
    return testsupport::runCliProcess(KAVO_CLI_PATH, arguments, drives);
}

const QString kRule(40, '-');
const QStringList kDeviceLines = {"--Device information--", "Driver label: KAVOBOARD",
                                  "Device firmware: KDX_PCB02_FW303"};
const QString kNoDetail = "Detect GBA cartridge, but can not detect detail.";
const QString kNoSaveFound =
    "Save type measured: not certain (no SRAM or FLASH answered, and the EEPROM reads are "
    "empty, as an empty EEPROM or no save memory reads); choose the save type by hand.";

// A game code the list does not hold, on content that tells every offset apart.
Bytes unlistedRom(uint32_t size) {
    testcart::GbaCartSpec spec;
    spec.gameCode = "KAVZ";
    spec.romSize = size;
    return testcart::buildGbaRom(spec);
}

class MeasureCli : public ::testing::Test {
protected:
    std::string path(const std::string &name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string write(const std::string &name, const Bytes &data) const {
        const std::string file = path(name);
        EXPECT_TRUE(testcart::writeFile(file, data)) << file;
        return file;
    }
    QTemporaryDir dir_;
};

// Every power of two up to the bus's end, on a cartridge that serves open bus
// past its ROM and on one that repeats it; a ROM between two powers of two
// counts up to the next.
TEST_F(MeasureCli, InfoMeasuresTheRomSizePlainAndMirrored) {
    const Bytes whole = unlistedRom(32u << 20);
    const struct {
        uint32_t mib;
        uint32_t measuredMib;
    } sizes[] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {8, 8}, {16, 16}, {32, 32}};
    for (const auto &size : sizes) {
        const std::string rom =
            write("cart.gba", Bytes(whole.begin(), whole.begin() + (size.mib << 20)));
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << size.mib << " MiB" << (mirrored ? " mirrored" : " plain"));
            std::vector<std::string> args = {"--gba", rom, "--save-type", "none"};
            if (mirrored)
                args.push_back("--mirror-rom");
            testcart::BoardMount board(args);
            const CliResult result = runCli({"info"}, board.drivesEntry());
            EXPECT_EQ(result.exitCode, 0) << describe(result);
            const QStringList expected =
                kDeviceLines +
                QStringList{kNoDetail, QString("ROM size measured: %1 MB").arg(size.measuredMib),
                            kNoSaveFound, kRule};
            EXPECT_EQ(result.lines(), expected) << describe(result);
        }
    }
}

// --auto used to stop at such a cartridge; now the dump has the measured
// size and is the ROM byte for byte.
TEST_F(MeasureCli, DumpRomAutoTakesTheMeasuredSize) {
    const struct {
        const char *name;
        uint32_t size;
        bool mirrored;
    } cases[] = {{"2 MiB plain", 2u << 20, false}, {"1 MiB mirrored", 1u << 20, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes image = unlistedRom(c.size);
        std::vector<std::string> args = {"--gba", write("cart.gba", image), "--save-type", "sram"};
        if (c.mirrored)
            args.push_back("--mirror-rom");
        testcart::BoardMount board(args);
        const std::string out = path("dump.gba");
        const CliResult result =
            runCli({"dump-rom", QString::fromStdString(out), "--auto"}, board.drivesEntry());
        ASSERT_EQ(result.exitCode, 0) << describe(result);
        EXPECT_EQ(testcart::readFile(out), image);
        EXPECT_TRUE(result.lines().contains(QString("ROM size measured: %1 MB").arg(c.size >> 20)))
            << describe(result);
    }
}

// Each save memory with data in it, an erased EEPROM, an unknown flash chip
// and none: Info names what answered (or says it is not certain), read-save
// --auto reads exactly the save or refuses, and the save file afterwards
// holds the bytes it held before.
TEST_F(MeasureCli, SaveTypeIsMeasuredAndTheSaveIsUnchanged) {
    const struct {
        const char *type;
        uint32_t size; // 0: no save file
        std::vector<std::string> extra;
        QString line;
        bool certain;
    } cases[] = {
        {"sram", 0x8000, {}, "Save type measured: SRAM 32 KB", true},
        {"flash64", 0x10000, {}, "Save type measured: FLASH 64 KB", true},
        {"flash64", 0x10000, {"--flash-id", "0x32:0x1B"}, "Save type measured: FLASH 64 KB", true},
        {"flash128", 0x20000, {}, "Save type measured: FLASH 128 KB", true},
        {"eeprom4k", 0x200, {}, "Save type measured: EEPROM 512 B", true},
        {"eeprom64k", 0x2000, {}, "Save type measured: EEPROM 8 KB", true},
        {"none", 0, {}, kNoSaveFound, false},
        {"eeprom64k", 0, {}, kNoSaveFound, false}, // erased: it reads as nothing does
        {"flash128",
         0x20000,
         {"--flash-id", "0x12:0x34"},
         "Save type measured: FLASH, size not certain (chip ID 0x12 0x34); choose 64 KB or "
         "128 KB by hand.",
         false},
    };
    const std::string rom = write("cart.gba", unlistedRom(1u << 20));
    uint32_t seed = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " on " + c.type);
        const std::string save = path("cart.sav");
        QFile::remove(QString::fromStdString(save));
        const Bytes before = c.size ? testcart::buildSaveImage(c.size, ++seed) : Bytes{};
        if (c.size)
            write("cart.sav", before);
        std::vector<std::string> args = {"--gba", rom, "--save-type", c.type};
        if (std::string(c.type) != "none")
            args.insert(args.end(), {"--save", save});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        testcart::BoardMount board(args);

        const CliResult info = runCli({"info"}, board.drivesEntry());
        EXPECT_EQ(info.exitCode, 0) << describe(info);
        EXPECT_EQ(info.lines(),
                  (kDeviceLines + QStringList{kNoDetail, "ROM size measured: 1 MB", c.line, kRule}))
            << describe(info);

        // The board writes the save back after every command that changed it,
        // so the file shows what Info left behind.
        if (c.size) {
            EXPECT_EQ(testcart::readFile(save), before) << "after info";
        }

        const std::string out = path("read.sav");
        QFile::remove(QString::fromStdString(out));
        const CliResult read =
            runCli({"read-save", QString::fromStdString(out), "--auto"}, board.drivesEntry());
        if (c.certain) {
            EXPECT_EQ(read.exitCode, 0) << describe(read);
            EXPECT_EQ(testcart::readFile(out), before);
        } else {
            EXPECT_EQ(read.exitCode, 1) << describe(read);
            EXPECT_EQ(read.err, "kavo-cli: --auto: the save type was not measured with "
                                "certainty; name it with --save-type and --ram-size\n")
                << describe(read);
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));
        }

        const std::string problem = board.unmount();
        EXPECT_TRUE(problem.empty()) << problem;
        const Bytes after = testcart::readFile(save);
        if (c.size)
            EXPECT_EQ(after, before);
        else
            EXPECT_TRUE(after.empty() || after == Bytes(after.size(), 0xFF));
    }
}

// The board goes away right after the complement reached an SRAM: the byte
// cannot be put back, and Info says so instead of naming a save type.
TEST_F(MeasureCli, AByteThatCannotBePutBackIsReported) {
    const std::string rom = write("cart.gba", unlistedRom(1u << 20));
    const std::string save = write("cart.sav", testcart::buildSaveImage(0x8000, 9));
    const std::string log = path("frames.log");
    // Which frame carries the complement, from a run that goes through.
    int complementFrame = 0;
    {
        testcart::BoardMount board(
            {"--gba", rom, "--save-type", "sram", "--save", save, "--log", log});
        const CliResult info = runCli({"info"}, board.drivesEntry());
        ASSERT_EQ(info.exitCode, 0) << describe(info);
        ASSERT_TRUE(board.unmount().empty());
        QFile file(QString::fromStdString(log));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QRegularExpression sramWrite("^frame (\\d+): .*CmdGbaSramWrite");
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            const QRegularExpressionMatch match = sramWrite.match(line);
            if (match.hasMatch()) {
                complementFrame = match.captured(1).toInt();
                break;
            }
        }
    }
    ASSERT_GT(complementFrame, 0);

    testcart::BoardMount board({"--gba", rom, "--save-type", "sram", "--save", save,
                                "--disconnect-after", std::to_string(complementFrame)});
    const CliResult info = runCli({"info"}, board.drivesEntry());
    const QStringList lines = info.lines();
    const int warning = lines.indexOf(QRegularExpression("^Warning: the save byte at 0x0000 could "
                                                         "not be put back to 0x[0-9A-F]{2}; the "
                                                         "save may be damaged\\..*"));
    EXPECT_GE(warning, 0) << describe(info);
    EXPECT_FALSE(lines.filter("Save type measured").size() > 0) << describe(info);
    EXPECT_EQ(info.exitCode, 1) << "a save that may be damaged is no success\n" << describe(info);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
