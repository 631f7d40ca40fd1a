// A read that no list vouches for is read again: kavo-cli against the
// emulated board with flaky contacts, GB and GBA, the file and the board's
// own log compared.
#include "board_mount.h"
#include "cart_builder.h"
#include "cli_process.h"
#include "data_home.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using testsupport::CliResult;
using testsupport::describe;
using testsupport::showsInOrder;
using Bytes = std::vector<uint8_t>;

// Runs dump-rom, read-save and write-save against an emulated board that can be told to misread,
// and checks how a second read changes the outcome. Each row of one table gets a newly mounted
// board with its own faults, runs one command and unmounts. Then the exit code, the printed lines,
// the output file or the board's save, and for some rows the ROM bytes in the board's log are
// compared with the row. The log and the save are read only after the unmount.
CliResult runCli(const QStringList &arguments, const std::string &drives) {
    return testsupport::runCliProcess(KAVO_CLI_PATH, arguments, drives,
                                      QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
}

// A file that cannot be opened reads as empty text. For a counted row a missing log therefore
// gives no matches and a sum of -2048, which fails the comparison.
QString readText(const std::string &path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A known-good list that confirms image, in the columns of the built-in one.
QString listFor(const char *system, const char *code, const Bytes &image) {
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()), int(image.size()));
    // The inner call with a null buffer gives zlib's starting value. The result type can be wider
    // than 32 bits, hence the cast.
    const auto crc =
        static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), image.data(), image.size()));
    // The CRC is padded to eight upper-case hex digits, so 0xABC is written as 00000ABC; the SHA-1
    // stays in lower case. The CRC and SHA-1 go in with one arg call, after the size has taken %3.
    return QString("system\tcode\tsize\tcrc32\tsha1\ttitle\n%1\t%2\t%3\t%4\t%5\tKavo Reread\n")
        .arg(system, code)
        .arg(image.size())
        .arg(
            QString("%1").arg(crc, 8, 16, QChar('0')).toUpper(),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
}

// Serves both ways: rows that read twice expect it in shows, rows that a list or --reads 1 spares
// the second read have it in absent.
const QString kAgain =
    "Not in the known-good list: reading the cartridge again to confirm the dump.";
const QString kStable = "Second read matches: the dump is stable.";

enum class Command { DumpRom, ReadSave, WriteSave };
// Kept means the file ends up equal to the board's ROM or save; Untouched means the bytes from
// before the command are still there.
enum class Ends { Kept, Untouched }; // the file the command writes (write-save: the board's save)

// The ROM images and lists are built once and shared by the rows. The save, the log and the output
// file are written anew or removed for each row, so no row sees what an earlier one left.
TEST(Reread, ReadsAgainWhatNoListConfirmsAndKeepsOnlyWhatReadsAlike) {
    testsupport::DataHome dataHome;
    QTemporaryDir dir;
    const auto path = [&dir](const char *name) { return dir.filePath(name).toStdString(); };

    testcart::GbCartBuild gbBuild;
    gbBuild.cartType = 0x1B;    // MBC5+RAM+BATTERY
    // Four banks of 16 KiB each; the row that never gets stable expects all four in its message.
    gbBuild.romSizeCode = 0x01; // 64 KiB: banks 00 to 03
    gbBuild.ramSizeCode = 0x02; // 8 KiB
    const Bytes gbRom = testcart::buildGbRom(gbBuild);
    testcart::GbaCartBuild gbaBuild;
    // The whole 1 MiB counts as a single bank here, so the GBA rows can only name bank 00.
    gbaBuild.romSize = 1u << 20; // bank 00
    const Bytes gbaRom = testcart::buildGbaRom(gbaBuild);
    // 0x2000 is the 8 KiB that ramSizeCode declares, and 0x8000 is the 32 KiB of the GBA board's
    // SRAM.
    const Bytes gbSave = testcart::buildSaveImage(0x2000, 4);
    const Bytes gbaSave = testcart::buildSaveImage(0x8000, 5);
    ASSERT_TRUE(testcart::writeFile(path("gb.gb"), gbRom));
    ASSERT_TRUE(testcart::writeFile(path("gba.gba"), gbaRom));
    const QByteArray gbList = listFor("gb", "", gbRom).toUtf8();
    const QByteArray gbaList = listFor("gba", "KAVE", gbaRom).toUtf8();
    ASSERT_TRUE(testcart::writeFile(path("gb.tsv"), Bytes(gbList.begin(), gbList.end())));
    ASSERT_TRUE(testcart::writeFile(path("gba.tsv"), Bytes(gbaList.begin(), gbaList.end())));

    struct Case {
        const char *name;
        bool gba;
        Command command;
        std::vector<std::string> board; // the board's faults
        QStringList options;            // kavo-cli's, after the system's own
        int exitCode;
        QStringList shows; // from the start line on, in order; a line starts so
        // Looked for anywhere in a line, while shows compares the start.
        QStringList absent;
        // Left at 0 for the save commands, which dump no ROM, and for the --settle rows that
        // succeed, where the number of reads depends on the flips.
        int imageReads; // whole reads of the ROM in the board's log; 0: not counted
        Ends ends;
    };
    // Cut off before the address, which the test leaves open; only the number of differing bytes
    // and the bank are fixed.
    const QString differs = "The second read differs in 1 bytes, in banks %1 (first at 0x";
    const QString settled = "Every byte was read the same twice after ";
    const QString never = "Some bytes were never read the same twice in 5 reads, in banks %1: the "
                          "contacts may be dirty. Nothing was written; clean the contacts and "
                          "dump again.";
    const QString saveDiffers = "The second read of the save differs in 1 bytes (first at 0x";
    // In --flaky-bank the bank comes first, then the number of flips: 2:1 spoils one of the two
    // reads of bank 02, so they differ in one byte and the dump fails. Without --settle the
    // command gives up after that second read; with it, reading goes on until the bytes agree or
    // five reads are used up.
    const Case cases[] = {
        {"gb unlisted, stable",
         false,
         Command::DumpRom,
         {},
         {},
         0,
         {kAgain, kStable, ">Success!"},
         {},
         2,
         Ends::Kept},
        {"gba unlisted, stable",
         true,
         Command::DumpRom,
         {},
         {},
         0,
         {kAgain, kStable, ">Success!"},
         {},
         2,
         Ends::Kept},
        {"gb --reads 1",
         false,
         Command::DumpRom,
         {},
         {"--reads", "1"},
         0,
         {">Success!"},
         {kAgain, kStable},
         1,
         Ends::Kept},
        {"gb listed",
         false,
         Command::DumpRom,
         {},
         {"--list", QString::fromStdString(path("gb.tsv"))},
         0,
         {"Known good dump: Kavo Reread", ">Success!"},
         {kAgain, kStable},
         1,
         Ends::Kept},
        {"gba listed",
         true,
         Command::DumpRom,
         {},
         {"--list", QString::fromStdString(path("gba.tsv"))},
         0,
         {"Known good dump: Kavo Reread [KAVE]", ">Success!"},
         {kAgain, kStable},
         1,
         Ends::Kept},
        {"gb bank 02 flips once",
         false,
         Command::DumpRom,
         {"--flaky-bank", "2:1"},
         {},
         1,
         {kAgain, differs.arg("02"), ">Operation failure."},
         {kStable},
         2,
         Ends::Untouched},
        // The header read before the run takes the bank's first flip.
        {"gba bank 00 flips once",
         true,
         Command::DumpRom,
         {"--flaky-bank", "0:2"},
         {},
         1,
         {kAgain, differs.arg("00"), ">Operation failure."},
         {kStable},
         2,
         Ends::Untouched},
        {"gb --settle, flip rate",
         false,
         Command::DumpRom,
         {"--flaky-rate", "0.001", "--seed", "7"},
         {"--settle"},
         0,
         {kAgain, settled, ">Success!"},
         {},
         0,
         Ends::Kept},
        {"gba --settle, flip rate",
         true,
         Command::DumpRom,
         {"--flaky-rate", "0.0001", "--seed", "7"},
         {"--settle"},
         0,
         {kAgain, settled, ">Success!"},
         {},
         0,
         Ends::Kept},
        {"gb --settle, never stable",
         false,
         Command::DumpRom,
         {"--flaky-rate", "0.2", "--seed", "3"},
         {"--settle"},
         1,
         {kAgain, never.arg("00, 01, 02, 03"), ">Operation failure."},
         {},
         5,
         Ends::Untouched},
        {"gba --settle, never stable",
         true,
         Command::DumpRom,
         {"--flaky-rate", "0.2", "--seed", "3"},
         {"--settle"},
         1,
         {kAgain, never.arg("00"), ">Operation failure."},
         {},
         5,
         Ends::Untouched},
        {"gb save flips once",
         false,
         Command::ReadSave,
         {"--flaky-save-bank", "0:1"},
         {},
         1,
         {"Dump save finish.", saveDiffers, ">Operation failure."},
         {},
         0,
         Ends::Untouched},
        {"gba save flips once",
         true,
         Command::ReadSave,
         {"--flaky-save-bank", "0:1"},
         {},
         1,
         {"Dump save finish.", saveDiffers, ">Operation failure."},
         {},
         0,
         Ends::Untouched},
        {"gb save stable",
         false,
         Command::ReadSave,
         {},
         {},
         0,
         {"Dump save finish.", ">Success!"},
         {saveDiffers},
         0,
         Ends::Kept},
        // The backup before a write is read twice too; the write never starts.
        {"gb backup flips once",
         false,
         Command::WriteSave,
         {"--flaky-save-bank", "0:1"},
         {},
         1,
         {saveDiffers, "Nothing was written to the cartridge.", ">Operation failure."},
         {"Start write save..."},
         0,
         Ends::Untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes &rom = c.gba ? gbaRom : gbRom;
        const Bytes &save = c.gba ? gbaSave : gbSave;
        const bool usesSave = c.command != Command::DumpRom;
        // Written again for each row, as the board works on this file and a write that got through
        // would change it for the rows after.
        ASSERT_TRUE(testcart::writeFile(path("board.sav"), save));
        const std::string log = path("board.log");
        std::vector<std::string> board = {c.gba ? "--gba" : "--gb",
                                          path(c.gba ? "gba.gba" : "gb.gb"),
                                          "--save",
                                          path("board.sav"),
                                          "--log",
                                          log};
        if (c.gba)
            board.insert(board.end(), {"--save-type", "sram"});
        // The row's faults go behind the arguments that the rows share.
        board.insert(board.end(), c.board.begin(), c.board.end());
        // The byte count below adds up every ROM read in the log, so reads from an earlier row
        // must not be in it.
        QFile::remove(QString::fromStdString(log));

        const std::string file = path("out.bin");
        // 100 bytes is the size of no ROM or save here, so a replaced file cannot pass for the old
        // one.
        const Bytes before(100, 0x5A); // what the file held before the command
        // Seed 9 differs from the 4 and 5 of the board's saves, so a write that went through would
        // show in board.sav. The size is the same, as the command should fail over the unstable
        // backup and not over the file's length.
        const Bytes written = testcart::buildSaveImage(static_cast<uint32_t>(save.size()), 9);
        // For write-save this file is the input; for the other two commands it is an old file in
        // the place of the output.
        ASSERT_TRUE(testcart::writeFile(file, c.command == Command::WriteSave ? written : before));
        QStringList arguments = {c.command == Command::DumpRom    ? "dump-rom"
                                 : c.command == Command::ReadSave ? "read-save"
                                                                  : "write-save",
                                 QString::fromStdString(file)};
        if (c.gba)
            arguments << "--system"
                      << "gba";
        // Sizes and types are named in full, so the rows do not depend on --auto finding them.
        if (!usesSave)
            arguments << "--rom-size" << QString::number(rom.size());
        else if (c.gba)
            arguments << "--save-type"
                      << "sram"
                      << "--ram-size" << QString::number(save.size());
        else
            arguments << "--mbc"
                      << "MBC5"
                      << "--ram-size" << QString::number(save.size());
        arguments += c.options;

        // Mounted inside the loop, so the flips a row asks for are counted from the start of that
        // row.
        testcart::BoardMount mount(board);
        const CliResult result = runCli(arguments, mount.drivesEntry());
        // An empty string means the unmount went well; otherwise it holds the problem.
        EXPECT_EQ(mount.unmount(), "");
        EXPECT_EQ(result.exitCode, c.exitCode) << describe(result);
        const QStringList lines = result.lines();
        EXPECT_TRUE(showsInOrder(lines, c.shows)) << describe(result);
        for (const QString &line : c.absent)
            EXPECT_FALSE(lines.filter(line).size() > 0) << line.toStdString();

        // A write-save row is checked for an unchanged save whatever its ends value says, so a row
        // whose write succeeds needs a branch of its own.
        if (c.command == Command::WriteSave) {
            EXPECT_EQ(testcart::readFile(path("board.sav")), save)
                << "the cartridge's save changed";
        } else if (c.ends == Ends::Kept) {
            EXPECT_EQ(testcart::readFile(file), usesSave ? save : rom);
        } else {
            // A failed read must leave the user's earlier file in place, not a partial or doubtful
            // dump.
            EXPECT_EQ(testcart::readFile(file), before) << "the file was replaced";
        }
        // For the stable GB row the log adds up to 2048 + 2 * 65536 = 133120 bytes; less the
        // header read that is 131072, two whole images.
        if (c.imageReads > 0) {
            // The bytes the board served from the ROM: whole images, after
            // the one 2048-byte read of the header before the run.
            qint64 served = -2048;
            // The multiline option lets ^ match at each line of the log, which is searched as one
            // text.
            const QRegularExpression read("^usb read DUMP.ROM offset=0x[0-9A-Fa-f]+ length=(\\d+):",
                                          QRegularExpression::MultilineOption);
            for (auto match = read.globalMatch(readText(log)); match.hasNext();)
                served += match.next().captured(1).toLongLong();
            EXPECT_EQ(served, qint64{c.imageReads} * qint64(rom.size()))
                << readText(log).toStdString();
        }
    }
}

} // namespace
