// kavo-cli end to end: the program run as a user runs it, against the
// emulated board, its stdout, stderr, exit status and files compared exactly.
#include "board_mount.h"
#include "cart_builder.h"
#include "cli_process.h"
#include "crc_forge.h"
#include "data_home.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>
#include <zlib.h>

namespace {

using testsupport::CliResult;
using testsupport::describe;
using testsupport::showsInOrder;

// drives: the KAVO_DRIVES value the program sees. Backups go to the data
// folder the test set in this process's environment.
CliResult runCli(const QStringList &arguments, const std::string &drives) {
    return testsupport::runCliProcess(KAVO_CLI_PATH, arguments, drives,
                                      QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
}

const QString kRule(40, '-');

class Cli : public ::testing::Test {
protected:
    QString backupFolder() const { return dataHome_.path() + "/kavo/backups"; }
    QStringList backupFiles() const {
        return QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    std::string path(const std::string &name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string write(const std::string &name, const std::vector<uint8_t> &data) const {
        const std::string file = path(name);
        EXPECT_TRUE(testcart::writeFile(file, data)) << file;
        return file;
    }
    // Every save write leaves a backup in the user's data folder: for each
    // test a fresh one, which kavo-cli inherits.
    testsupport::DataHome dataHome_;
    QTemporaryDir dir_;
};

std::vector<uint8_t> gbCart() {
    testcart::GbCartBuild build;
    build.title = "CLI GB";
    build.cartType = 0x1B; // MBC5+RAM+BATTERY
    build.romSizeCode = 0x02;
    build.ramSizeCode = 0x03;
    return testcart::buildGbRom(build);
}

// A listed release (FBME, 1 MiB, CRC-32 C9EBC17D) built to match the list.
std::vector<uint8_t> listedGbaCart() {
    testcart::GbaCartBuild build;
    build.gameCode = "FBME";
    build.romSize = 1u << 20;
    std::vector<uint8_t> rom = testcart::buildGbaRom(build);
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
          "ROM Size: 128KB", "RAM Size: 32KB", "CGB flag: 0x00 (GB)", "ROM version: 0", kRule}},
        {"gba",
         {"--gba", gba, "--save-type", "eeprom4k"},
         {"--GBA Cartridge information--", "Title: Classic NES Series - Bomberman (USA, Euro)",
          "Year: 2004", "Publisher: Nintendo", "ROM Size: 1024KB", "RAM Size: 512B", kRule}},
        // The header's first read comes back with a bit flipped, the second
        // right: the report is the first read's, and one line more.
        {"gb, dirty contacts",
         {"--gb", gb, "--flaky-bank", "0:1"},
         {"--GB/GBC Cartridge information--", "Title: CLI GB", "Cart type: ROM+MBC5+RAM+BATT",
          "ROM Size: 128KB", "RAM Size: 32KB", "CGB flag: 0x00 (GB)", "ROM version: 0",
          "Warning: the cartridge header read differently twice: the contacts may be dirty. "
          "Clean them and press Info again before Dump.",
          kRule}},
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
        {"gb clean",
         gbCart(),
         false,
         {"Header checksum OK", "Global checksum OK", "Not in the known-good list (CRC32 "}},
        {"gb dirty",
         dirtyGb,
         false,
         {"Header checksum OK", "Global checksum mismatch", "Not in the known-good list (CRC32 "}},
        // The listed CRC-32 on other content: the SHA-1 tells them apart.
        {"gba listed crc",
         listedGbaCart(),
         true,
         {"Complement check OK", "CRC-32 matches Classic NES Series - Bomberman (USA, Europe) "
                                 "[FBME], but SHA-1 does not: not a known-good dump"}},
        {"gba dirty",
         dirtyGba,
         true,
         {"Complement check OK", "Not in the known-good list (CRC32 "}},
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
        ASSERT_EQ(run.size(), 11 + c.checkLines.size()) << describe(result);
        EXPECT_EQ(run.mid(1, 3), QStringList({QString::fromStdString(out), "Start dump rom...",
                                              "Dump rom finish."}));
        EXPECT_TRUE(run[4].startsWith("CRC32: ")) << run[4].toStdString();
        EXPECT_TRUE(run[5].startsWith("SHA-1: ")) << run[5].toStdString();
        for (int i = 0; i < c.checkLines.size(); ++i)
            EXPECT_TRUE(run[6 + i].startsWith(c.checkLines[i])) << run[6 + i].toStdString();
        // No list confirms any of them: each is read again, and the two
        // reads agree.
        const int after = 6 + c.checkLines.size();
        EXPECT_EQ(run.mid(after, 2),
                  QStringList({"Not in the known-good list: reading the cartridge again to "
                               "confirm the dump.",
                               "Second read matches: the dump is stable."}));
        EXPECT_TRUE(
            run[after + 2].startsWith(QString("Transferred %1 bytes in ").arg(c.rom.size())))
            << describe(result);
        EXPECT_TRUE(run[after + 2].contains(QString("; verified %1 bytes in ").arg(c.rom.size())))
            << describe(result);
        EXPECT_EQ(run.mid(run.size() - 2), QStringList({">Success!", kRule}));
    }
}

// Two type codes preset a script that dumps such a cartridge wrong and still
// ends in success (TAMA5 presets MBC5, HuC1 presets TAMA5). Info names the
// script that reads them; --auto takes it, and the dump is the ROM.
TEST_F(Cli, AutoDumpsTama5AndHuC1WithTheScriptThatReadsThem) {
    const struct {
        const char *name;
        uint8_t type;
        uint8_t romCode;
        QString line;
    } cases[] = {
        {"TAMA5", 0xFD, 0x04,
         "Warning: this cartridge type is read by the TAMA5 script (gb_tama5.nut), not by the "
         "preselected MBC5; choose TAMA5 in MBC TYPE before Dump."},
        {"HuC1", 0xFF, 0x05,
         "Warning: this cartridge type is read by the MBC5 script (gb_mbc5.nut), not by the "
         "preselected TAMA5; choose MBC5 in MBC TYPE before Dump."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testcart::GbCartBuild build;
        build.cartType = c.type;
        build.romSizeCode = c.romCode;
        build.ramSizeCode = 0x03;
        const std::vector<uint8_t> image = testcart::buildGbRom(build);
        const std::vector<uint8_t> save = testcart::buildSaveImage(0x8000, 6);
        std::vector<std::string> args = {"--gb", write("cart.gb", image)};
        // TAMA5 keeps its save inside the controller, which its script
        // refuses to read; the HuC1 save is plain banked RAM.
        if (c.type == 0xFF)
            args.insert(args.end(), {"--save", write("cart.sav", save)});
        testcart::BoardMount board(args);
        const std::string out = path("dump.gb");
        const CliResult result =
            runCli({"dump-rom", QString::fromStdString(out), "--auto"}, board.drivesEntry());
        EXPECT_EQ(result.exitCode, 0) << describe(result);
        EXPECT_TRUE(result.lines().contains(c.line)) << describe(result);
        EXPECT_EQ(testcart::readFile(out), image);
        if (c.type == 0xFF) {
            const std::string read = path("read.sav");
            const CliResult saved =
                runCli({"read-save", QString::fromStdString(read), "--auto"}, board.drivesEntry());
            EXPECT_EQ(saved.exitCode, 0) << describe(saved);
            EXPECT_EQ(testcart::readFile(read), save);
        }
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
        {{"dump-rom", "x.gb", "--clock"}, "--clock applies to read-save and write-save only"},
        {{"read-save", "x.sav", "--system", "gba", "--clock"},
         "--clock applies to gb cartridges only"},
        {{"dump-rom"}, "dump-rom takes exactly one FILE"},
        {{"erase", "x"}, "unknown command 'erase'"},
        {{"info", "--frobnicate"}, "Unknown option 'frobnicate'"},
        {{"backups", "A", "B"}, "backups takes at most one NAME"},
        {{"backups", "--system", "gb"}, "backups takes no options"},
        {{"backups", "***"}, "backups: '***' cannot name a cartridge"},
        // The save probe writes: never without --auto's need for it.
        {{"read-save", "x.sav", "--probe-save"},
         "--probe-save applies to read-save and write-save with --auto only"},
        {{"dump-rom", "x.gba", "--auto", "--probe-save"},
         "--probe-save applies to read-save and write-save with --auto only"},
        {{"probe-save", "--system", "gba"}, "probe-save takes no options"},
        {{"probe-save", "x"}, "probe-save takes no FILE"},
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
                               "--auto", "--verify", "--no-verify", "--clock", "check", "--list",
                               "backups", "probe-save", "--probe-save", "KAVO_DRIVES"})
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
// kavo-cli reads back unless --no-verify is given.
TEST_F(Cli, VerifyAfterWriteIsOnByDefaultAndFindsTheCorruptedByte) {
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
    // Without verify a write still reads back its last block.
    constexpr int kTailCheck = 4096;
    for (const Case &c : cases) {
        for (const QString &flag : {QString("--verify"), QString(), QString("--no-verify")}) {
            const bool verified = flag != "--no-verify";
            for (const bool corrupt : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " " + flag.toStdString() +
                             (corrupt ? " corrupt" : " clean"));
                const std::string save = write("in.sav", testcart::buildSaveImage(c.saveSize, 7));
                std::vector<std::string> boardArgs = c.board;
                if (corrupt)
                    boardArgs.insert(boardArgs.end(), {"--corrupt-write", "4660"}); // 0x1234
                testcart::BoardMount board(boardArgs);
                QStringList arguments = QStringList({"write-save", QString::fromStdString(save)});
                if (!flag.isEmpty())
                    arguments << flag;
                const CliResult result = runCli(arguments + c.options, board.drivesEntry());
                const bool fails = corrupt && verified;
                EXPECT_EQ(result.exitCode, fails ? 1 : 0) << describe(result);
                QStringList run = result.lines();
                run = run.mid(run.indexOf("Writing save to cartridge from file:"));
                // The save it replaces is backed up first.
                const int backupLine =
                    run.indexOf(QRegularExpression("Backup of the cartridge save: .+"));
                ASSERT_GE(backupLine, 0) << describe(result);
                const QString backup = run[backupLine].section(": ", 1);
                run[backupLine] = "<backup>";
                QStringList expected = {"Writing save to cartridge from file:",
                                        QString::fromStdString(save),
                                        "Read file :" + QString::fromStdString(save),
                                        QString("Read %1 Bytes").arg(c.saveSize),
                                        "Start dump save...",
                                        "Dump save finish.",
                                        "<backup>"};
                for (const QString &line : c.eraseLines)
                    expected << line;
                expected << "Start write save..."
                         << "Write save finish.";
                if (verified)
                    expected << (corrupt ? "Verify failed at 0x1234." : "Verify OK.");
                // What happened, and where the save the cartridge held is.
                if (fails)
                    expected << QString("The cartridge reads back other bytes than were written, "
                                        "from byte 4660 of %1. The cartridge's save may be partly "
                                        "erased or written; the save it held is in the backup %2")
                                    .arg(c.saveSize)
                                    .arg(backup);
                ASSERT_EQ(run.size(), expected.size() + 3) << describe(result);
                EXPECT_EQ(run.mid(0, expected.size()), expected) << describe(result);
                // The read-back and the backup (the save read twice) are
                // counted apart from the data written.
                const QString transfer = run[expected.size()];
                EXPECT_TRUE(
                    transfer.startsWith(QString("Transferred %1 bytes in ").arg(c.saveSize)))
                    << describe(result);
                EXPECT_TRUE(transfer.contains(
                    QString("; verified %1 bytes in ").arg(verified ? c.saveSize : kTailCheck)))
                    << describe(result);
                EXPECT_TRUE(
                    transfer.contains(QString("; backup read %1 bytes in ").arg(2 * c.saveSize)))
                    << describe(result);
                EXPECT_EQ(run.mid(expected.size() + 1),
                          QStringList({fails ? ">Operation failure." : ">Success!", kRule}));
            }
        }
    }
}

// Before write-save changes a save, the save on the cartridge is stored in
// the vault under the cartridge's name; `backups` lists it, and writing the
// backup back is the restore.
TEST_F(Cli, WriteSaveKeepsTheSaveItReplacesAndWritingTheBackupRestoresIt) {
    struct Case {
        const char *name;
        std::vector<uint8_t> rom;
        std::vector<std::string> board;
        uint32_t saveSize;
        QString filedAs;
        QStringList named; // the options --auto would find
    };
    // Filed under the title and what tells the cartridge apart from others
    // of that title: a GB header's checksums, a GBA game code and its
    // complement check.
    const std::vector<uint8_t> gb = gbCart();
    const std::vector<uint8_t> gba = listedGbaCart();
    const Case cases[] = {
        {"gb",
         gb,
         {"--gb"},
         32768,
         QString::asprintf("CLI_GB-%02X%04X", testcart::gbHeaderChecksum(gb),
                           testcart::gbGlobalChecksum(gb)),
         {"--mbc", "MBC5", "--ram-size", "32768"}},
        {"gba",
         gba,
         {"--gba"},
         512,
         QString::asprintf("KAVO_TEST-FBME%02X", testcart::gbaComplement(gba)),
         {"--system", "gba", "--save-type", "eeprom", "--ram-size", "512"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> old = testcart::buildSaveImage(c.saveSize, 21);
        const std::vector<uint8_t> replacement = testcart::buildSaveImage(c.saveSize, 22);
        write("board.sav", old);
        const QString newSave = QString::fromStdString(write("new.sav", replacement));
        std::vector<std::string> args = c.board;
        args.push_back(write("cart.rom", c.rom));
        if (c.board[0] == "--gba")
            args.insert(args.end(), {"--save-type", "eeprom4k"});
        args.insert(args.end(), {"--save", path("board.sav")});
        testcart::BoardMount board(args);

        const CliResult written = runCli({"write-save", newSave, "--auto"}, board.drivesEntry());
        ASSERT_EQ(written.exitCode, 0) << describe(written);
        ASSERT_EQ(backupFiles().size(), 1) << describe(written);
        const QString backup = backupFolder() + "/" + backupFiles()[0];
        EXPECT_TRUE(QRegularExpression("^" + c.filedAs + R"(-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.sav$)")
                        .match(backupFiles()[0])
                        .hasMatch())
            << backupFiles()[0].toStdString();
        EXPECT_TRUE(written.lines().contains("Backup of the cartridge save: " + backup))
            << describe(written);
        EXPECT_EQ(testcart::readFile(backup.toStdString()), old);

        // path, size, time, name and identity, tab-separated; of all names
        // or of one.
        const CliResult all = runCli({"backups"}, "");
        EXPECT_EQ(all.exitCode, 0) << describe(all);
        const QRegularExpression row("^" + QRegularExpression::escape(backup) + "\t" +
                                     QString::number(c.saveSize) +
                                     R"(\t\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t)" +
                                     QString(c.filedAs).replace('-', '\t') + "\n$");
        EXPECT_TRUE(row.match(all.out).hasMatch()) << describe(all);
        EXPECT_EQ(runCli({"backups", c.filedAs}, "").out, all.out);
        const CliResult none = runCli({"backups", "NOT THIS"}, "");
        EXPECT_EQ(none.exitCode, 0);
        EXPECT_EQ(none.out, "No backups of NOT_THIS in " + backupFolder() + "\n");

        // The restore is one more write-save, and is backed up in turn. Run
        // without --auto, it reads the header itself for the name.
        const CliResult restored =
            runCli(QStringList({"write-save", backup}) + c.named, board.drivesEntry());
        EXPECT_EQ(restored.exitCode, 0) << describe(restored);
        QStringList files = backupFiles();
        ASSERT_EQ(files.size(), 2);
        files.removeOne(backup.mid(backupFolder().size() + 1));
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files[0].startsWith(c.filedAs + "-")) << files[0].toStdString();
        EXPECT_EQ(testcart::readFile((backupFolder() + "/" + files[0]).toStdString()), replacement);
        EXPECT_EQ(board.unmount(), "");
        EXPECT_EQ(testcart::readFile(path("board.sav")), old);
        for (const QString &file : backupFiles())
            QFile::remove(backupFolder() + "/" + file);
    }
}

// The drive letters name the board's drives only: "f:game.sav" given on the
// command line is the file of that name in the current folder, never
// game.sav in the folder drive F stands for.
TEST_F(Cli, AFileNameWithADriveLetterIsAFileOfThisSystem) {
    const std::vector<uint8_t> old = testcart::buildSaveImage(32768, 41);
    const std::vector<uint8_t> meant = testcart::buildSaveImage(32768, 42);
    const std::vector<uint8_t> elsewhere = testcart::buildSaveImage(32768, 43);
    ASSERT_TRUE(QDir(dir_.path()).mkpath("here") && QDir(dir_.path()).mkpath("drive-f"));
    write("here/f:game.sav", meant);
    write("drive-f/game.sav", elsewhere);
    write("board.sav", old);
    testcart::BoardMount board({"--gb", write("cart.gb", gbCart()), "--save", path("board.sav")});
    const std::string drives = board.drivesEntry('E') + ";F=" + path("drive-f");

    const CliResult result = testsupport::runCliProcess(
        KAVO_CLI_PATH,
        {"write-save", "f:game.sav", "--system", "gb", "--mbc", "MBC5", "--ram-size", "32768"},
        drives, QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")),
        QString::fromStdString(path("here")));
    EXPECT_EQ(result.exitCode, 0) << describe(result);
    EXPECT_TRUE(result.lines().contains("Read file :f:game.sav")) << describe(result);
    EXPECT_EQ(board.unmount(), "");
    const std::vector<uint8_t> cartridge = testcart::readFile(path("board.sav"));
    EXPECT_NE(cartridge, elsewhere) << "drive F's game.sav reached the cartridge";
    EXPECT_EQ(cartridge, meant);
}

// Only regular files are read, none larger than what it can be: a device
// never ends, a FIFO blocks, a folder reads as nothing. Each is named for
// what it is, at once, before anything else is done.
TEST_F(Cli, FileArgumentsMustBeRegularFilesOfASaneSize) {
    const QString folder = dir_.filePath("folder");
    const QString fifo = dir_.filePath("pipe");
    const QString huge = dir_.filePath("huge.gb");
    const QString rom = QString::fromStdString(write("small.gb", gbCart()));
    const QString png = dir_.filePath("out.png");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile sparse(huge);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize((qint64{32} << 20) + 1));
    sparse.close();
    const QString device = "a device, not a regular file";
    const QString pipe = "a named pipe (FIFO), not a regular file";
    const QString tooLarge = "33554433 bytes, larger than any ROM image (at most 32 MiB)";
    const QStringList saveOptions = {"--system", "gb", "--mbc", "MBC5", "--ram-size", "32768"};
    const QStringList romOptions = {"--system", "gb", "--mbc", "MBC5", "--rom-size", "262144"};
    const struct {
        QStringList arguments;
        int exitCode;
        bool onStderr;
        QString text;
    } cases[] = {
        {{"preview", "/dev/zero", png}, 1, true, "kavo-cli: /dev/zero: " + device},
        {{"preview", folder, png}, 1, true, "kavo-cli: " + folder + ": a folder, not a file"},
        {{"preview", huge, png}, 1, true, "kavo-cli: " + huge + ": " + tooLarge},
        {{"check", rom, "--list", "/dev/zero"}, 2, true, "kavo-cli: --list: /dev/zero: " + device},
        {{"check", rom, "--list", folder},
         2,
         true,
         "kavo-cli: --list: " + folder + ": a folder, not a file"},
        {{"check", "/dev/zero"}, 1, false, "Can not read the file: " + device},
        {{"check", fifo}, 1, false, "Can not read the file: " + pipe},
        {{"check", huge}, 1, false, "Can not read the file: " + tooLarge},
        {{"camera-photos", fifo, folder}, 1, true, "kavo-cli: " + fifo + ": " + pipe},
        {QStringList{"write-save", "/dev/zero"} + saveOptions, 1, true,
         "kavo-cli: /dev/zero: " + device},
        {QStringList{"write-save", fifo} + saveOptions, 1, true, "kavo-cli: " + fifo + ": " + pipe},
        {QStringList{"flash", huge} + romOptions, 1, true, "kavo-cli: " + huge + ": " + tooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliResult result = runCli(c.arguments, "");
        EXPECT_EQ(result.exitCode, c.exitCode) << describe(result);
        EXPECT_TRUE((c.onStderr ? result.err : result.out).contains(c.text)) << describe(result);
    }
    EXPECT_FALSE(QFile::exists(png));
}

// A save that cannot be read whole is not backed up, and then not written:
// the board's save file after unmount is the one it started with.
TEST_F(Cli, AFailedBackupReadLeavesTheCartridgeUntouched) {
    struct Case {
        const char *fault;
        const char *after;
    };
    // Before the backup's first 8 KiB bank: three reads (identification,
    // Info's header, the worker's own discovery) and eight frames (three
    // mode entries, the RAM enable, the first bank). So each fault strikes
    // at the second bank.
    const Case cases[] = {
        {"--fail-read-after", "4"},
        {"--disconnect-after", "9"},
    };
    const std::string rom = write("cart.gb", gbCart());
    const std::vector<uint8_t> old = testcart::buildSaveImage(32768, 31);
    const QString newSave =
        QString::fromStdString(write("new.sav", testcart::buildSaveImage(32768, 32)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        write("board.sav", old);
        testcart::BoardMount board({"--gb", rom, "--save", path("board.sav"), c.fault, c.after});
        const CliResult result = runCli({"write-save", newSave, "--auto"}, board.drivesEntry());
        EXPECT_EQ(result.exitCode, 1) << describe(result);
        const QStringList lines = result.lines();
        EXPECT_TRUE(lines.contains("Start dump save...")) << describe(result);
        EXPECT_TRUE(lines.contains(
            "Backup of the cartridge save failed: the save could not be read whole."))
            << describe(result);
        EXPECT_EQ(lines.mid(lines.size() - 4, 1),
                  QStringList({"Nothing was written to the cartridge."}))
            << describe(result);
        EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({">Operation failure.", kRule}));
        EXPECT_FALSE(lines.contains("Start write save...")) << describe(result);
        EXPECT_TRUE(backupFiles().isEmpty());
        EXPECT_EQ(board.unmount(), "");
        EXPECT_EQ(testcart::readFile(path("board.sav")), old);
    }
}

// flash reads the chip back as well unless told not to.
TEST_F(Cli, FlashIsVerifiedUnlessNoVerifyIsGiven) {
    const std::string rom = write("flash.gb", testcart::buildSaveImage(65536, 5));
    for (const bool verified : {true, false}) {
        SCOPED_TRACE(verified ? "default" : "--no-verify");
        testcart::BoardMount board({"--gb-flash", "64K", "--flash-width", "8", "--erase-ms", "10",
                                    "--corrupt-write", "4660"});
        QStringList arguments = {"flash", QString::fromStdString(rom), "--rom-size", "65536"};
        if (!verified)
            arguments << "--no-verify";
        const CliResult result = runCli(arguments, board.drivesEntry());
        EXPECT_EQ(result.exitCode, verified ? 1 : 0) << describe(result);
        EXPECT_EQ(result.lines().contains("Verify failed at 0x1234."), verified)
            << describe(result);
        const QStringList lines = result.lines();
        EXPECT_EQ(lines.mid(lines.size() - 2),
                  QStringList({verified ? ">Operation failure." : ">Success!", kRule}));
    }
}

// Lines of the board's log that start with prefix.
int countLines(const QString &log, const QString &prefix) {
    int count = 0;
    for (const QString &line : log.split('\n'))
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

QString readText(const std::string &path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every round trip is a USB command's worth of waiting on a real board. A
// dump or a save read costs one discovery read, one mode-entry write (select
// and init together), and per block its select or address write and its
// read (one round trip per 64 KiB); nothing is found or entered twice, and
// only a mapper that can carry a clock asks the cartridge for its type. A
// save, and a dump the known-good list does not confirm (none here), is
// read twice: its blocks cost twice, the discovery and the mode entry once.
TEST_F(Cli, DumpsAndSaveReadsCostTheFewestRoundTrips) {
    const std::string gb = write("trips.gb", gbCart()); // 128 KiB ROM, 32 KiB RAM
    testcart::GbCartBuild mbc3Spec;
    mbc3Spec.cartType = 0x13; // MBC3+RAM+BATTERY, no clock
    mbc3Spec.romSizeCode = 0x02;
    mbc3Spec.ramSizeCode = 0x03;
    const std::string mbc3 = write("trips-mbc3.gb", testcart::buildGbRom(mbc3Spec));
    const std::string gba = write("trips.gba", listedGbaCart());
    struct Case {
        const char *name;
        std::vector<std::string> board;
        QStringList arguments;
        int roundTrips;
    };
    const Case cases[] = {
        // The header, read once in the preparation (GBA: its address
        // command too); then 8 banks of select and read, then bank 1
        // selected again, all read twice: no list confirms the dump.
        {"gb dump",
         {"--gb", gb},
         {"dump-rom", "--rom-size", "131072"},
         1 + 1 + 1 + 2 * (8 * 2 + 1)},
        // RAM enabled with bank 0 selected, 4 reads and the 3 selects
        // between them, RAM disabled; a save is always read twice.
        {"gb save",
         {"--gb", gb},
         {"read-save", "--ram-size", "32768"},
         1 + 1 + 1 + 2 * (1 + 4 + 3 + 1)},
        // A save is the RAM alone: nothing is asked about a clock ...
        {"gb mbc3 save",
         {"--gb", mbc3},
         {"read-save", "--mbc", "MBC3", "--ram-size", "32768"},
         1 + 1 + 1 + 2 * (1 + 4 + 3 + 1)},
        // ... unless it is asked for: then the type is read first, once.
        {"gb mbc3 save with --clock",
         {"--gb", mbc3},
         {"read-save", "--mbc", "MBC3", "--ram-size", "32768", "--clock"},
         1 + 1 + 1 + 1 + 2 * (1 + 4 + 3 + 1)},
        // One address command and 16 transfers of 64 KiB.
        {"gba dump",
         {"--gba", gba, "--save-type", "flash128"},
         {"dump-rom", "--system", "gba", "--rom-size", "1048576"},
         1 + 1 + 2 + 2 * (1 + 16)},
        // 32 commands of a 4 KiB read each.
        {"gba flash save",
         {"--gba", gba, "--save-type", "flash128"},
         {"read-save", "--system", "gba", "--save-type", "flash", "--ram-size", "131072"},
         1 + 1 + 2 + 2 * (32 * 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = path(std::string(c.name) + ".log");
        std::vector<std::string> options = c.board;
        options.insert(options.end(), {"--log", log});
        testcart::BoardMount board(options);
        QStringList arguments = c.arguments;
        arguments.insert(1, QString::fromStdString(path("out.bin")));
        const CliResult result = runCli(arguments, board.drivesEntry());
        EXPECT_EQ(result.exitCode, 0) << describe(result);
        EXPECT_EQ(board.unmount(), "");
        // "usb: N round trips (...)", the board's count at unmount.
        const QString text = readText(log);
        const QRegularExpressionMatch total =
            QRegularExpression("^usb: (\\d+) round trips", QRegularExpression::MultilineOption)
                .match(text);
        ASSERT_TRUE(total.hasMatch()) << text.toStdString();
        EXPECT_EQ(total.captured(1).toInt(), c.roundTrips) << text.toStdString();
    }
}

// The lines that hold a run's file against what the cartridge says of
// itself: its header, the game list, or what --auto's Info measured. Every
// other line of the run is left out of the comparison; these must be
// exactly the ones listed, in order.
TEST_F(Cli, FilesAreHeldAgainstTheSizesTheCartridgeGives) {
    const auto gbRom = [](uint8_t cartType, uint8_t romCode, uint8_t ramCode) {
        testcart::GbCartBuild build;
        build.cartType = cartType;
        build.romSizeCode = romCode;
        build.ramSizeCode = ramCode;
        return testcart::buildGbRom(build);
    };
    const std::string mbc5Mega = write("mega.gb", gbRom(0x1B, 5, 3));   // 1 MiB, 32 KiB RAM
    const std::string mbc5Small = write("small.gb", gbRom(0x1B, 1, 2)); // 8 KiB RAM
    const std::string romOnly = write("romonly.gb", gbRom(0x00, 0, 0));
    const std::string listed = write("listed.gba", listedGbaCart()); // EEPROM 512 B
    testcart::GbaCartBuild unlistedBuild;
    unlistedBuild.gameCode = "KAVZ";
    unlistedBuild.romSize = 2u << 20;
    const std::string unlisted = write("unlisted.gba", testcart::buildGbaRom(unlistedBuild));
    const std::string erased = write("erased.sav", std::vector<uint8_t>(8192, 0xFF));
    const std::string small = write("small.sav", testcart::buildSaveImage(8192, 2));
    const std::string written = write("written.sav", testcart::buildSaveImage(32768, 3));
    const QString longer =
        QString::fromStdString(write("longer.sav", testcart::buildSaveImage(65536, 4)));
    const QString out = QString::fromStdString(path("out.bin"));
    struct Case {
        const char *name;
        std::vector<std::string> board;
        QStringList arguments;
        QStringList lines;
    };
    const Case cases[] = {
        {"dump at the panel's first size",
         {"--gb", mbc5Mega},
         {"dump-rom", out},
         {"The header says 1 MB of ROM; the dump holds 32 KB."}},
        {"dump at the header's size", {"--gb", mbc5Mega}, {"dump-rom", out, "--auto"}, {}},
        {"save larger than the header's",
         {"--gb", mbc5Small, "--save", small},
         {"read-save", out, "--ram-size", "32768"},
         {"The header says 8 KB of save memory; the file holds 32 KB."}},
        {"erased save of the header's size",
         {"--gb", mbc5Small, "--save", erased},
         {"read-save", out, "--auto"},
         {"Warning: every byte of the save is 0xFF: no save memory answered, it was never "
          "written, or the contacts are dirty?"}},
        {"save of a type without RAM",
         {"--gb", romOnly},
         {"read-save", out, "--mbc", "NONE"},
         {"The header says this cartridge has no save memory: the file holds what the bus "
          "returned."}},
        {"save larger than the list's",
         {"--gba", listed, "--save-type", "eeprom4k"},
         {"read-save", out, "--system", "gba", "--save-type", "sram", "--ram-size", "32768"},
         {"The game list says 512 B of save memory; the file holds 32 KB.",
          "Warning: every byte of the save is 0xFF: no save memory answered, it was never "
          "written, or the contacts are dirty?"}},
        {"dump smaller than Info measured",
         {"--gba", unlisted, "--save-type", "sram"},
         {"dump-rom", out, "--auto", "--rom-size", "1048576"},
         {"Info measured 2 MB of ROM; the dump holds 1 MB."}},
        {"write of a longer file",
         {"--gb", mbc5Mega, "--save", written},
         {"write-save", longer, "--ram-size", "32768"},
         {"The file has 65536 bytes; the first 32768 were written."}},
    };
    const QStringList sources = {"The header says", "The game list says", "Info measured",
                                 "Warning: every byte of the save", "The file has"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testcart::BoardMount board(c.board);
        const CliResult result = runCli(c.arguments, board.drivesEntry());
        EXPECT_EQ(result.exitCode, 0) << describe(result);
        QStringList shown;
        for (const QString &line : result.lines())
            for (const QString &source : sources)
                if (line.startsWith(source))
                    shown << line;
        EXPECT_EQ(shown.join('\n').toStdString(), c.lines.join('\n').toStdString())
            << describe(result);
        EXPECT_EQ(board.unmount(), "");
    }
}

// Programming a flash cartridge sends each bank's select in the same
// command write as the bank's program frames: one write per bank.
TEST_F(Cli, FlashProgramsEachBankInOneCommandWrite) {
    const std::string rom = write("banks.gb", testcart::buildSaveImage(65536, 9));
    const std::string log = path("flash.log");
    testcart::BoardMount board(
        {"--gb-flash", "64K", "--flash-width", "8", "--erase-ms", "10", "--log", log});
    const CliResult result =
        runCli({"flash", QString::fromStdString(rom), "--rom-size", "65536", "--no-verify"},
               board.drivesEntry());
    EXPECT_EQ(result.exitCode, 0) << describe(result);
    EXPECT_EQ(board.unmount(), "");
    const QString text = readText(log);
    // Mode entry; the preparation's one query of the chip: in 16-bit
    // layout, which a byte-wide chip does not answer, then in its own for
    // the size (query and reset each); key request; chip erase; four banks,
    // each select riding with its program frames; bank 1 selected again;
    // then the closing read-back of the last block walks the four banks and
    // selects bank 1 again. The run asks the chip nothing more.
    EXPECT_EQ(countLines(text, "usb write CMD.CMD offset=0x0 "), 1 + 2 + 2 + 1 + 1 + 4 + 1 + 5)
        << text.toStdString();
}

// The chip's width and size come from one query, the preparation's, and
// travel to the run: a chip in 16-bit layout is asked once.
TEST_F(Cli, FlashAsksAWordWideChipOnce) {
    const std::string rom = write("wide.gb", testcart::buildSaveImage(65536, 3));
    const std::string log = path("wide.log");
    testcart::BoardMount board(
        {"--gb-flash", "64K", "--flash-width", "16", "--erase-ms", "10", "--log", log});
    const CliResult result =
        runCli({"flash", QString::fromStdString(rom), "--rom-size", "65536", "--no-verify"},
               board.drivesEntry());
    EXPECT_EQ(result.exitCode, 0) << describe(result);
    EXPECT_TRUE(result.lines().contains("Flash chip is 16bit width")) << describe(result);
    EXPECT_EQ(board.unmount(), "");
    EXPECT_EQ(readText(log).count(" value=0x98 "), 1) << readText(log).toStdString();
}

std::vector<uint8_t> sha1Of(const std::vector<uint8_t> &image) {
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()), int(image.size()));
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    return std::vector<uint8_t>(digest.begin(), digest.end());
}

uint32_t crcOf(const std::vector<uint8_t> &image) {
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), image.data(), image.size()));
}

QString hex(uint32_t value) {
    return QString("%1").arg(value, 8, 16, QChar('0')).toUpper();
}

// A known-good list row for an image, in the columns of the built-in list.
QString listRow(const char *system, const char *code, const std::vector<uint8_t> &image,
                const char *title) {
    return QString("%1\t%2\t%3\t%4\t%5\t%6\n")
        .arg(system, code)
        .arg(image.size())
        .arg(hex(crcOf(image)),
             QString::fromLatin1(
                 QByteArray(reinterpret_cast<const char *>(sha1Of(image).data()), 20).toHex()),
             title);
}

// Other content with the same size and CRC-32: what a bad dump that collides
// with a good one looks like.
std::vector<uint8_t> forged(std::vector<uint8_t> image) {
    const uint32_t crc = crcOf(image);
    image[image.size() / 2] ^= 0x5A;
    testcart::forceCrc32(image, crc);
    return image;
}

// check: dump files on disk against a list made from the test images, one
// block per file, exit 0 only when every file is a known-good dump.
TEST_F(Cli, CheckTellsKnownGoodForgedAndAbsentDumps) {
    testcart::GbCartBuild gbcBuild;
    gbcBuild.title = "CLI GBC";
    gbcBuild.cartType = 0x19;
    gbcBuild.cgbFlag = 0x80;
    gbcBuild.romSizeCode = 0x01;
    const std::vector<uint8_t> gb = gbCart();
    const std::vector<uint8_t> gbc = testcart::buildGbRom(gbcBuild);
    testcart::GbaCartBuild gbaBuild;
    gbaBuild.romSize = 256u << 10;
    const std::vector<uint8_t> gba = testcart::buildGbaRom(gbaBuild);
    std::vector<uint8_t> absentGba = gba;
    absentGba[0x2000] ^= 0x01;

    const QString list = "system\tcode\tsize\tcrc32\tsha1\ttitle\n" +
                         listRow("gba", "KAVE", gba, "Kavo Test GBA (World)") +
                         listRow("gb", "", gb, "Kavo Test GB (World)") +
                         listRow("gbc", "", gbc, "Kavo Test GBC (World)");
    const QByteArray listBytes = list.toUtf8();
    const std::string listFile =
        write("list.tsv", std::vector<uint8_t>(listBytes.begin(), listBytes.end()));

    struct Case {
        const char *name;
        std::vector<uint8_t> image;
        QStringList checkLines; // after CRC32 and SHA-1
    };
    const QString forgedText = "CRC-32 matches %1, but SHA-1 does not: not a known-good dump";
    const Case cases[] = {
        {"gb good.gb",
         gb,
         {"Header checksum OK", "Global checksum OK", "Known good dump: Kavo Test GB (World)"}},
        {"gbc good.gbc",
         gbc,
         {"Header checksum OK", "Global checksum OK", "Known good dump: Kavo Test GBC (World)"}},
        {"gba good.gba",
         gba,
         {"Complement check OK", "Known good dump: Kavo Test GBA (World) [KAVE]"}},
        {"gb forged.gb",
         forged(gb),
         {"Header checksum OK", "Global checksum mismatch: expected 0x",
          forgedText.arg("Kavo Test GB (World)")}},
        {"gbc forged.gbc",
         forged(gbc),
         {"Header checksum OK", "Global checksum mismatch: expected 0x",
          forgedText.arg("Kavo Test GBC (World)")}},
        {"gba forged.gba",
         forged(gba),
         {"Complement check OK", forgedText.arg("Kavo Test GBA (World) [KAVE]")}},
        {"gba absent.gba",
         absentGba,
         {"Complement check OK", "Not in the known-good list (CRC32 " + hex(crcOf(absentGba))}},
    };
    QStringList goodFiles;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(c.name, c.image);
        const bool good = c.checkLines.last().startsWith("Known good dump: ");
        if (good)
            goodFiles << QString::fromStdString(file);
        const CliResult result = runCli(
            {"check", QString::fromStdString(file), "--list", QString::fromStdString(listFile)},
            "E=" + path("absent"));
        EXPECT_EQ(result.exitCode, good ? 0 : 1) << describe(result);
        const QStringList lines = result.lines();
        ASSERT_EQ(lines.size(), 4 + c.checkLines.size()) << describe(result);
        EXPECT_EQ(lines[0], "File: " + QString::fromStdString(file));
        EXPECT_EQ(lines[1], "CRC32: " + hex(crcOf(c.image)));
        EXPECT_TRUE(lines[2].startsWith("SHA-1: "));
        for (int i = 0; i < c.checkLines.size(); ++i)
            EXPECT_TRUE(lines[3 + i].startsWith(c.checkLines[i])) << lines[3 + i].toStdString();
        EXPECT_EQ(lines.last(), kRule);
    }

    // Several files: a block each; one that is not known good, or cannot be
    // read at all, makes the whole check fail.
    const CliResult all =
        runCli(QStringList({"check", "--list", QString::fromStdString(listFile)}) + goodFiles,
               "E=" + path("absent"));
    EXPECT_EQ(all.exitCode, 0) << describe(all);
    EXPECT_EQ(all.lines().filter(QRegularExpression("^File: ")).size(), 3) << describe(all);
    for (const QString &extra : {QString::fromStdString(path("gb forged.gb")),
                                 QString::fromStdString(path("missing.gb")), dir_.path()}) {
        const CliResult mixed =
            runCli(QStringList({"check", "--list", QString::fromStdString(listFile)}) + goodFiles +
                       QStringList(extra),
                   "E=" + path("absent"));
        EXPECT_EQ(mixed.exitCode, 1) << describe(mixed);
        EXPECT_EQ(mixed.lines().filter(QRegularExpression("^File: ")).size(), 4) << describe(mixed);
    }

    // A list with a malformed row, or two rows of one size and CRC-32, is a
    // usage error naming where it is wrong; nothing is checked against it.
    const QString header = "system\tcode\tsize\tcrc32\tsha1\ttitle\n";
    const struct {
        QString text;
        QString message;
    } badLists[] = {
        {header + listRow("gb", "", gb, "A") + "gb\t\t32768\tABCD0123\t00\tB\n",
         ":3: sha1 \"00\" is not 40 hexadecimal digits"},
        {header + listRow("gb", "", gb, "A") + listRow("gbc", "", gb, "B"),
         ": two rows have the size and crc32 of "},
    };
    for (const auto &bad : badLists) {
        const QByteArray bytes = bad.text.toUtf8();
        const std::string badFile =
            write("bad.tsv", std::vector<uint8_t>(bytes.begin(), bytes.end()));
        const CliResult result =
            runCli({"check", goodFiles.first(), "--list", QString::fromStdString(badFile)}, "");
        EXPECT_EQ(result.exitCode, 2) << describe(result);
        EXPECT_TRUE(result.out.isEmpty()) << describe(result);
        EXPECT_TRUE(result.err.startsWith("kavo-cli: --list: " + QString::fromStdString(badFile) +
                                          bad.message))
            << describe(result);
    }

    // Without --list the built-in list answers: the listed CRC-32 of a real
    // release on test content is caught by its SHA-1.
    const std::string listed = write("listed.gba", listedGbaCart());
    const CliResult builtin = runCli({"check", QString::fromStdString(listed)}, "");
    EXPECT_EQ(builtin.exitCode, 1) << describe(builtin);
    EXPECT_TRUE(builtin.out.contains("CRC-32 matches Classic NES Series - Bomberman (USA, Europe) "
                                     "[FBME], but SHA-1 does not: not a known-good dump"))
        << describe(builtin);
}

// --auto on a GB header whose RAM size the settings cannot hold stops before
// the save is touched and names what the header says; Info warns as well.
TEST_F(Cli, AutoStopsOnAGbRamSizeTheSettingsDoNotOffer) {
    struct Case {
        uint8_t cartType;
        uint8_t ramSizeCode;
        const char *found;
    };
    const Case cases[] = {
        {0x03, 0x01, "2 KB, code 0x01"},
        {0x1B, 0x06, "256 KB, code 0x06"},
        {0x1B, 0x0A, "unknown size, code 0x0A"},
        {0x03, 0x00, "0 bytes, code 0x00, on a cartridge type with RAM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.found);
        testcart::GbCartBuild build;
        build.cartType = c.cartType;
        build.romSizeCode = 0x02;
        build.ramSizeCode = c.ramSizeCode;
        const std::string rom = write("ram.gb", testcart::buildGbRom(build));
        testcart::BoardMount board({"--gb", rom});
        const std::string out = path("ram.sav");
        const CliResult result =
            runCli({"read-save", QString::fromStdString(out), "--auto"}, board.drivesEntry());
        EXPECT_EQ(result.exitCode, 1) << describe(result);
        EXPECT_EQ(result.err, QString("kavo-cli: --auto: the header's RAM size (%1) is not "
                                      "offered; name the size with --ram-size\n")
                                  .arg(c.found))
            << describe(result);
        EXPECT_TRUE(result.lines().contains(
            QString("Warning: the header's RAM size (%1) is not offered; choose the RAM size by "
                    "hand.")
                .arg(c.found)))
            << describe(result);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));
    }
}

// Runs kavo-cli and sends it `count` SIGINTs once its output shows `when`.
CliResult runCliInterrupted(const QStringList &arguments, const std::string &drives,
                            const QString &when, int count,
                            const QString &program = KAVO_CLI_PATH) {
    QProcess process;
    testsupport::startCliProcess(process, program, arguments, drives,
                                 QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
    CliResult result;
    QByteArray seen;
    testsupport::readUntil(process, seen, when, 120000);
    // Two signals sent at once may arrive as one: the next is sent once
    // kavo-cli has said that it took the first.
    QByteArray errors;
    for (int i = 0; i < count && process.state() == QProcess::Running; ++i) {
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        while (i + 1 < count && !errors.contains("kavo-cli: stopping") &&
               process.state() == QProcess::Running) {
            process.waitForReadyRead(20);
            seen += process.readAllStandardOutput();
            errors += process.readAllStandardError();
        }
    }
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = "kavo-cli did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(seen + process.readAllStandardOutput());
    result.err = QString::fromUtf8(errors + process.readAllStandardError());
    return result;
}

// The first interrupt asks the run to stop where the data allow: a read
// ends between two transfers and leaves no file, an erase wait at its next
// poll, a flash program between two banks, and a save write goes on to its
// end; each says what the cartridge holds. A second interrupt ends the
// process there and then.
TEST_F(Cli, InterruptStopsTheRunWhereItsDataAllowAndASecondEndsTheProcess) {
    testcart::GbaCartBuild build;
    build.romSize = 32u << 20;
    const std::string bigRom = write("big.gba", testcart::buildGbaRom(build));
    const std::string gbaRom = write("flash.gba", listedGbaCart());
    const std::vector<uint8_t> newSave = testcart::buildSaveImage(131072, 3);
    const std::string save = write("in.sav", newSave);
    const std::vector<uint8_t> oldSave = testcart::buildSaveImage(131072, 7);
    const std::string cartSave = write("cart.sav", oldSave);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    const std::string out = write("out.gba", old);
    testcart::GbCartBuild gb;
    gb.cartType = 0x19;
    gb.romSizeCode = 5; // 1 MiB
    const std::string gbRom = write("flash.gb", testcart::buildGbRom(gb));

    const QStringList writeSave = {"write-save",  QString::fromStdString(save),
                                   "--system",    "gba",
                                   "--save-type", "flash",
                                   "--ram-size",  "131072"};
    struct Case {
        const char *name;
        std::vector<std::string> board;
        QStringList command;
        QString when;
        int exitCode;
        QStringList lines; // in this order, each matched at a line's start
    };
    const QString failure = ">Operation failure.";
    const Case cases[] = {
        {"dump",
         {"--gba", bigRom, "--save-type", "none"},
         {"dump-rom", QString::fromStdString(out), "--system", "gba", "--rom-size", "33554432"},
         "Reading data from ROM to file:",
         1,
         // The request may land before the script's first line.
         {"Stopped on request: the read ended early; no file was written.", failure, kRule}},
        {"save read",
         {"--gba", gbaRom, "--save-type", "flash128", "--save", cartSave, "--usb", "full"},
         {"read-save", QString::fromStdString(path("new.sav")), "--system", "gba", "--save-type",
          "flash", "--ram-size", "131072"},
         "Start dump save...",
         1,
         {"Stopped on request: the read ended early; no file was written.", failure, kRule}},
        // An erase that would take ten minutes ends at the next poll.
        {"erase wait",
         {"--gba", gbaRom, "--save-type", "flash128", "--save", cartSave, "--erase-ms", "600000"},
         writeSave,
         "Start erase flash chip...",
         1,
         {"Backup of the cartridge save: ", "Erase canceled: the chip may be partly erased.",
          "The cartridge's save may be partly erased or written; the save it held is in the "
          "backup ",
          failure, kRule}},
        {"save write",
         {"--gba", gbaRom, "--save-type", "flash128", "--save", cartSave, "--usb", "full"},
         writeSave,
         "Start write save...",
         0,
         {"Start write save...",
          "Stop requested: the save write goes on to its end first, as a save written halfway "
          "would be lost.",
          "The cartridge holds the new save; the save it replaced is in the backup ", ">Success!",
          kRule}},
        // Before the first byte is written: the backup read ends, and the
        // cartridge is not touched.
        {"save write, backup",
         {"--gba", gbaRom, "--save-type", "flash128", "--save", cartSave, "--usb", "full"},
         writeSave,
         "Read 131072 Bytes",
         1,
         {"Stopped on request: the read ended early; no file was written.",
          "Nothing was written to the cartridge.", failure, kRule}},
        {"flash program",
         {"--gb-flash", "1M", "--flash-width", "8", "--usb", "full"},
         {"flash", QString::fromStdString(gbRom), "--system", "gb", "--mbc", "MBC5"},
         "Start flash ROM...",
         1,
         {"Stopped on request between two banks.", "The flash chip holds the first ", failure,
          kRule}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testcart::writeFile(cartSave, oldSave));
        testcart::BoardMount board(c.board);
        const CliResult result = runCliInterrupted(c.command, board.drivesEntry(), c.when, 1);
        board.unmount();
        EXPECT_EQ(result.exitCode, c.exitCode) << describe(result);
        EXPECT_TRUE(showsInOrder(result.lines(), c.lines)) << describe(result);
        EXPECT_TRUE(result.err.contains("kavo-cli: stopping")) << describe(result);
        // A stopped read leaves the user's files as they were.
        EXPECT_EQ(testcart::readFile(out), old);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("new.sav"))));
        if (QString(c.name) == "save write") {
            EXPECT_EQ(testcart::readFile(cartSave), newSave) << "the save was not written whole";
        }
        if (QString(c.name) == "save write, backup") {
            EXPECT_EQ(testcart::readFile(cartSave), oldSave) << "the cartridge was written";
            EXPECT_FALSE(result.out.contains("Start write save...")) << describe(result);
        }
        if (QString(c.name) == "flash program") {
            // Whole banks of the file, and the rest of the chip erased.
            const QRegularExpression held("^The flash chip holds the first (\\d+) bytes");
            const QStringList lines = result.lines().filter(held);
            ASSERT_EQ(lines.size(), 1) << describe(result);
            const int bytes = held.match(lines.first()).captured(1).toInt();
            EXPECT_EQ(bytes % 0x4000, 0) << bytes;
            EXPECT_LT(bytes, 1 << 20) << bytes;
        }
    }
    {
        testcart::BoardMount board(
            {"--gba", gbaRom, "--save-type", "flash128", "--erase-ms", "600000"});
        const CliResult result =
            runCliInterrupted(writeSave, board.drivesEntry(), "Start erase flash chip...", 2);
        EXPECT_EQ(result.exitCode, -1) << describe(result);
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 6)
        << QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// A mapper script that loops without calling a native still ends at the
// first interrupt: the request reaches the script engine itself.
TEST_F(Cli, InterruptEndsAMapperScriptThatLoopsWithoutANative) {
    // kavo-cli takes its scripts from beside itself: a copy of it with a
    // script that never ends.
    const QString program = dir_.filePath("kavo-cli");
    ASSERT_TRUE(QFile::copy(KAVO_CLI_PATH, program));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("mapper"));
    const std::vector<uint8_t> script = [] {
        const std::string text = "function cpu_dump(h, a, b) {\n"
                                 "    print(\"looping\");\n"
                                 "    local spins = 0;\n"
                                 "    while (true) {\n"
                                 "        spins++;\n"
                                 "    }\n"
                                 "}\n";
        return std::vector<uint8_t>(text.begin(), text.end());
    }();
    write("mapper/gb_mbc5.nut", script);
    const std::string rom = write("loop.gb", gbCart());
    const std::string out = path("loop-dump.gb");
    testcart::BoardMount board({"--gb", rom});
    const CliResult result = runCliInterrupted({"dump-rom", QString::fromStdString(out), "--system",
                                                "gb", "--mbc", "MBC5", "--rom-size", "131072"},
                                               board.drivesEntry(), "looping", 1, program);
    EXPECT_EQ(result.exitCode, 1) << describe(result);
    EXPECT_TRUE(showsInOrder(result.lines(),
                             {"Start dump rom...", "looping",
                              "Stopped on request: the read ended early; no file was written.",
                              ">Operation failure.", kRule}))
        << describe(result);
    EXPECT_FALSE(result.out.contains("AN ERROR")) << describe(result);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));
}

// Header text is cartridge data: on the terminal its control bytes become
// '?' and cannot move the cursor, clear the screen or start a line.
TEST_F(Cli, HeaderControlCharactersDoNotReachTheTerminal) {
    testcart::GbCartBuild build;
    build.title = "AB\x1b[2J\x07\nC";
    build.cartType = 0x01;
    const std::string rom = write("ctl.gb", testcart::buildGbRom(build));
    testcart::BoardMount board({"--gb", rom});
    const CliResult result = runCli({"info"}, board.drivesEntry());
    EXPECT_EQ(result.exitCode, 0) << describe(result);
    EXPECT_FALSE(result.out.contains('\x1b')) << describe(result);
    EXPECT_FALSE(result.out.contains('\x07')) << describe(result);
    EXPECT_TRUE(result.lines().contains("Title: AB?[2J??C")) << describe(result);
}

// A file name or a quoted row of a list is one line of text on the terminal:
// its control characters, line breaks included, show as '?', so that no name
// can print a line such as ">Success!" of its own or drive the terminal.
TEST_F(Cli, FileNamesAndQuotedRowsKeepToTheirLine) {
    const std::string rom = write("cart.gb", gbCart());
    testcart::BoardMount board({"--gb", rom});
    const QString name = QString::fromStdString(path("dump")) + "\n>Success!";
    const CliResult dump =
        runCli({"dump-rom", name, "--system", "gb", "--rom-size", "65536"}, board.drivesEntry());
    EXPECT_EQ(dump.exitCode, 0) << describe(dump);
    EXPECT_EQ(dump.lines().count(">Success!"), 1) << describe(dump);
    EXPECT_TRUE(dump.lines().contains(QString::fromStdString(path("dump")) + "?>Success!"))
        << describe(dump);

    const std::string list = write("list.tsv", [] {
        const std::string text = "system\tcode\tsize\tcrc32\tsha1\ttitle\n"
                                 "gb\t\t32768\tABCD0123\t\x1b[2J\tB\n";
        return std::vector<uint8_t>(text.begin(), text.end());
    }());
    const CliResult check =
        runCli({"check", QString::fromStdString(rom), "--list", QString::fromStdString(list)}, "");
    EXPECT_EQ(check.exitCode, 2) << describe(check);
    EXPECT_FALSE(check.err.contains('\x1b')) << describe(check);
    EXPECT_TRUE(check.err.contains("?[2J")) << describe(check);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
