// kavo-cli against GBA cartridges the game list does not know: Info measures
// what reading shows (the ROM size, an EEPROM) and writes nothing; probe-save
// measures the save type by writing one byte and putting it back; --auto
// takes what was measured, and probes only when asked. The save memory holds
// what it held before.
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
#include <map>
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
// What the header of every unlisted cartridge here calls itself.
const QStringList kHeaderLines = {"Title: KAVO TEST", "Game code: KAVZ"};
const QString kNoSaveFound =
    "Save type measured: not certain (no SRAM or FLASH answered, and the EEPROM reads are "
    "empty, as an empty EEPROM or no save memory reads); choose the save type by hand.";
const QString kSaveNotRead =
    "Save type not found by reading: an erased EEPROM, SRAM and FLASH read alike; choose the "
    "save type by hand (kavo-cli probe-save measures it by writing one save byte and putting it "
    "back).";
const QString kProbing = "Probing the save memory: this writes one save byte and puts it back, "
                         "and asks a FLASH chip for its identification.";

QString romLine(uint32_t mib) {
    static const std::map<uint32_t, QString> labels = {
        {1, "8 Mb"}, {2, "16 Mb"}, {4, "32 Mb"}, {8, "64 Mb"}, {16, "128 Mb"}, {32, "256 Mb"}};
    return QString("ROM size measured: %1 MB; choose %2 in ROM SIZE before Dump.")
        .arg(mib)
        .arg(labels.at(mib));
}

// A game code the list does not hold, on content that tells every offset apart.
Bytes unlistedRom(uint32_t size) {
    testcart::GbaCartBuild build;
    build.gameCode = "KAVZ";
    build.romSize = size;
    return testcart::buildGbaRom(build);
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
                kDeviceLines + QStringList{kNoDetail} + kHeaderLines +
                QStringList{romLine(size.measuredMib), kSaveNotRead, kRule};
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
        EXPECT_TRUE(result.lines().contains(romLine(c.size >> 20))) << describe(result);
    }
}

// Each save memory with data in it, an erased EEPROM, an unknown flash chip
// and none. Info finds by reading what reading can (an EEPROM with data) and
// says so for the rest; read-save --auto reads exactly the save or refuses
// without --probe-save. probe-save names what answered (or says it is not
// certain), and read-save --auto --probe-save reads exactly the save or
// refuses. The save file afterwards holds the bytes it held before.
TEST_F(MeasureCli, SaveTypeIsMeasuredAndTheSaveIsUnchanged) {
    const QString eeprom4k =
        "Save type measured: EEPROM 512 B; choose EEP and 512 B before Read RAM or Write RAM.";
    const QString eeprom64k =
        "Save type measured: EEPROM 8 KB; choose EEP and 8 K before Read RAM or Write RAM.";
    const struct {
        const char *type;
        uint32_t size; // 0: no save file
        std::vector<std::string> extra;
        QString infoLine;  // Info, reading only
        QString probeLine; // probe-save, after the notice
        bool certain;      // after the probe
    } cases[] = {
        {"sram", 0x8000, {}, kSaveNotRead, "Save type measured: SRAM 32 KB", true},
        {"flash64", 0x10000, {}, kSaveNotRead, "Save type measured: FLASH 64 KB", true},
        {"flash64",
         0x10000,
         {"--flash-id", "0x32:0x1B"},
         kSaveNotRead,
         "Save type measured: FLASH 64 KB",
         true},
        {"flash128", 0x20000, {}, kSaveNotRead, "Save type measured: FLASH 128 KB", true},
        {"eeprom4k", 0x200, {}, eeprom4k, "Save type measured: EEPROM 512 B", true},
        {"eeprom64k", 0x2000, {}, eeprom64k, "Save type measured: EEPROM 8 KB", true},
        {"none", 0, {}, kSaveNotRead, kNoSaveFound, false},
        {"eeprom64k", 0, {}, kSaveNotRead, kNoSaveFound, false}, // erased: reads as none does
        {"flash128",
         0x20000,
         {"--flash-id", "0x12:0x34"},
         kSaveNotRead,
         "Save type measured: FLASH, size not certain (chip ID 0x12 0x34); choose 64 KB or "
         "128 KB by hand.",
         false},
    };
    const std::string rom = write("cart.gba", unlistedRom(1u << 20));
    const QStringList infoStart =
        kDeviceLines + QStringList{kNoDetail} + kHeaderLines + QStringList{romLine(1)};
    uint32_t seed = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.probeLine.toStdString() + " on " + c.type);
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
        const bool readable = c.infoLine != kSaveNotRead;

        const CliResult info = runCli({"info"}, board.drivesEntry());
        EXPECT_EQ(info.exitCode, 0) << describe(info);
        EXPECT_EQ(info.lines(), (infoStart + QStringList{c.infoLine, kRule})) << describe(info);

        const std::string out = path("read.sav");
        QFile::remove(QString::fromStdString(out));
        const CliResult read =
            runCli({"read-save", QString::fromStdString(out), "--auto"}, board.drivesEntry());
        if (readable) {
            EXPECT_EQ(read.exitCode, 0) << describe(read);
            EXPECT_EQ(testcart::readFile(out), before);
        } else {
            EXPECT_EQ(read.exitCode, 1) << describe(read);
            EXPECT_EQ(read.err, "kavo-cli: --auto: reading did not find the save type; name it "
                                "with --save-type and --ram-size, or add --probe-save to measure "
                                "it (writes one save byte and puts it back)\n")
                << describe(read);
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));
        }

        const CliResult probe = runCli({"probe-save"}, board.drivesEntry());
        EXPECT_EQ(probe.exitCode, 0) << describe(probe);
        EXPECT_EQ(probe.lines(),
                  (infoStart + QStringList{c.infoLine, kRule, kProbing, c.probeLine, kRule}))
            << describe(probe);

        QFile::remove(QString::fromStdString(out));
        const CliResult probed =
            runCli({"read-save", QString::fromStdString(out), "--auto", "--probe-save"},
                   board.drivesEntry());
        if (c.certain) {
            EXPECT_EQ(probed.exitCode, 0) << describe(probed);
            EXPECT_EQ(testcart::readFile(out), before);
        } else {
            EXPECT_EQ(probed.exitCode, 1) << describe(probed);
            EXPECT_EQ(probed.err, "kavo-cli: --auto: the save type was not measured with "
                                  "certainty; name it with --save-type and --ram-size\n")
                << describe(probed);
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));
        }

        // The board writes the save back after every command that changed
        // it, so the file shows what the probes left behind.
        const std::string problem = board.unmount();
        EXPECT_TRUE(problem.empty()) << problem;
        const Bytes after = testcart::readFile(save);
        if (c.size)
            EXPECT_EQ(after, before);
        else
            EXPECT_TRUE(after.empty() || after == Bytes(after.size(), 0xFF));
    }
}

// A game code cut short by zero bytes ("A", "HB", "JPN") is contained in the
// serials of listed games, whose sizes --auto once took: 16 MiB dumped from a
// 1 MiB ROM, a save read as another game's save type, exit 0. Such a code
// names no game: the dump has the measured size, and the save is not read
// until its type is known. A full code on a ROM of another size than its
// record is refused as well.
TEST_F(MeasureCli, TheGameListLendsNoOtherGamesSizes) {
    const struct {
        const char *name;
        std::string code;
    } cut[] = {
        {"A", std::string("A\0\0\0", 4)},
        {"HB", std::string("HB\0\0", 4)},
        {"JPN", std::string("JPN\0", 4)},
    };
    const Bytes save = testcart::buildSaveImage(0x8000, 4);
    for (const auto &c : cut) {
        SCOPED_TRACE(c.name);
        testcart::GbaCartBuild build;
        build.gameCode = c.code;
        build.romSize = 1u << 20;
        const Bytes image = testcart::buildGbaRom(build);
        testcart::BoardMount board({"--gba", write("cart.gba", image), "--save-type", "sram",
                                    "--save", write("cart.sav", save)});
        const std::string dump = path("dump.gba");
        const CliResult dumped =
            runCli({"dump-rom", QString::fromStdString(dump), "--auto"}, board.drivesEntry());
        EXPECT_EQ(dumped.exitCode, 0) << describe(dumped);
        EXPECT_TRUE(dumped.lines().contains(kNoDetail)) << describe(dumped);
        EXPECT_EQ(testcart::readFile(dump), image);

        const std::string read = path("read.sav");
        QFile::remove(QString::fromStdString(read));
        const CliResult saved =
            runCli({"read-save", QString::fromStdString(read), "--auto"}, board.drivesEntry());
        EXPECT_EQ(saved.exitCode, 1) << describe(saved);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(read)));
    }

    // BMZP is listed at 8 MiB; this cartridge's ROM ends at 1 MiB.
    testcart::GbaCartBuild build;
    build.gameCode = "BMZP";
    build.romSize = 1u << 20;
    testcart::BoardMount board(
        {"--gba", write("cart.gba", testcart::buildGbaRom(build)), "--save-type", "eeprom64k"});
    const CliResult info = runCli({"info"}, board.drivesEntry());
    EXPECT_EQ(info.exitCode, 0) << describe(info);
    EXPECT_TRUE(info.lines().contains(
        "Warning: the game list gives 8192KB of ROM for this game code, but 1024KB were measured; "
        "the record may be another game's: check the sizes before Dump."))
        << describe(info);
    const std::string dump = path("listed.gba");
    const CliResult dumped =
        runCli({"dump-rom", QString::fromStdString(dump), "--auto"}, board.drivesEntry());
    EXPECT_EQ(dumped.exitCode, 1) << describe(dumped);
    EXPECT_EQ(dumped.err, "kavo-cli: --auto: the game list gives 8388608 bytes of ROM for game "
                          "code BMZP, the cartridge measures 1048576; name its options instead\n");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dump)));
}

// The frames Info sends on an unlisted cartridge of each save kind: mode
// switches and reads, never a write to the save or a command to its chip.
TEST_F(MeasureCli, InfoSendsNoSaveWriteFrame) {
    const std::string rom = write("cart.gba", unlistedRom(1u << 20));
    const QStringList reads = {"CmdSelectGb",         "CmdGbInit",        "CmdSelectGba",
                               "CmdGbaInit",          "CmdGbaRomAddress", "CmdGbaEeprom4kRead",
                               "CmdGbaEeprom64kRead", "CmdGbaSramRead",   "CmdGbaFlash64Read",
                               "CmdGbaFlash128Read"};
    const QRegularExpression frame("^frame \\d+: group=\\S+ code=\\S+ (\\S+)");
    for (const char *type : {"sram", "flash64", "flash128", "eeprom4k", "eeprom64k", "none"}) {
        SCOPED_TRACE(type);
        const std::string log = path(std::string("frames-") + type + ".log");
        testcart::BoardMount board({"--gba", rom, "--save-type", type, "--log", log});
        const CliResult info = runCli({"info"}, board.drivesEntry());
        EXPECT_EQ(info.exitCode, 0) << describe(info);
        ASSERT_TRUE(board.unmount().empty());
        QFile file(QString::fromStdString(log));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        int frames = 0;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (!line.startsWith("frame "))
                continue;
            ++frames;
            const QRegularExpressionMatch match = frame.match(line);
            EXPECT_TRUE(match.hasMatch() && reads.contains(match.captured(1)))
                << line.toStdString();
        }
        EXPECT_GT(frames, 0);
    }
}

// The board goes away right after the complement reached an SRAM: the byte
// cannot be put back, and probe-save says so instead of naming a save type.
TEST_F(MeasureCli, AByteThatCannotBePutBackIsReported) {
    const std::string rom = write("cart.gba", unlistedRom(1u << 20));
    const std::string save = write("cart.sav", testcart::buildSaveImage(0x8000, 9));
    const std::string log = path("frames.log");
    // Which frame carries the complement, from a run that goes through.
    int complementFrame = 0;
    {
        testcart::BoardMount board(
            {"--gba", rom, "--save-type", "sram", "--save", save, "--log", log});
        const CliResult info = runCli({"probe-save"}, board.drivesEntry());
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
    const CliResult info = runCli({"probe-save"}, board.drivesEntry());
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
