// kavo-cli and what surrounds the board: a second program on the same board,
// cartridges that share a title, and a write that never reported its end.
// Each against the emulated board, as separate processes.
#include "board_mount.h"
#include "cart_builder.h"
#include "cli_process.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

using testsupport::CliResult;
using testsupport::describe;

class BoardClaim : public ::testing::Test {
protected:
    CliResult runCli(const QStringList &arguments, const std::string &drives) const {
        return testsupport::runCliProcess(KAVO_CLI_PATH, arguments, drives, dataHome_.path());
    }
    // kavo-cli started and left running until stdout shows `line`; the
    // caller stops, continues or kills it.
    void start(QProcess &process, const QStringList &arguments, const std::string &drives,
               const QString &line) const {
        testsupport::startCliProcess(process, KAVO_CLI_PATH, arguments, drives, dataHome_.path());
        QByteArray seen;
        const bool shown = testsupport::readUntil(process, seen, line, 30000);
        started_ = QString::fromUtf8(seen);
        ASSERT_TRUE(shown) << started_.toStdString();
    }
    QString backupFolder() const { return dataHome_.path() + "/kavo/backups"; }
    QStringList journal() const {
        return QDir(dataHome_.path() + "/kavo/unfinished-writes").entryList(QDir::Files);
    }
    std::string path(const std::string &name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string write(const std::string &name, const std::vector<uint8_t> &data) const {
        EXPECT_TRUE(testcart::writeFile(path(name), data)) << name;
        return path(name);
    }

    QTemporaryDir dataHome_;
    QTemporaryDir dir_;
    mutable QString started_; // what a started kavo-cli printed until its line
};

std::vector<uint8_t> gbCart(const std::string &title, uint8_t romSizeCode = 0x02,
                            uint32_t seed = 0) {
    testcart::GbCartBuild build;
    build.title = title;
    build.cartType = 0x1B; // MBC5+RAM+BATTERY
    build.romSizeCode = romSizeCode;
    build.ramSizeCode = 0x03;
    build.seed = seed;
    return testcart::buildGbRom(build);
}

QString gbIdentity(const std::vector<uint8_t> &rom) {
    return QString::asprintf("%02X%04X", testcart::gbHeaderChecksum(rom),
                             testcart::gbGlobalChecksum(rom));
}

int framesIn(const std::string &log) {
    QFile file(QString::fromStdString(log));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int frames = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        frames += line.startsWith("frame ") ? 1 : 0;
    return frames;
}

const QStringList kSaveOptions = {"--system", "gb", "--mbc", "MBC5", "--ram-size", "32768"};

// While one kavo-cli has the board, every other program that reaches it,
// under any letter, is turned away at once with the holder's name and
// process, before it sends a single frame; the first then ends as if alone.
// (Without the claim, each of these ran on the board the first was using.)
TEST_F(BoardClaim, ASecondProgramIsTurnedAwayBeforeItSendsAnything) {
    const std::vector<uint8_t> rom = gbCart("CLAIMED", 0x05); // 1 MiB
    const std::vector<uint8_t> save = testcart::buildSaveImage(32768, 41);
    write("cart.gb", rom);
    write("board.sav", save);
    const std::string input = write("in.sav", testcart::buildSaveImage(32768, 42));
    const std::string log = path("board.log");
    testcart::BoardMount board(
        {"--gb", path("cart.gb"), "--save", path("board.sav"), "--usb", "full", "--log", log});

    QProcess first;
    const QString dump = QString::fromStdString(path("first.gb"));
    start(first,
          {"dump-rom", dump, "--system", "gb", "--mbc", "MBC5", "--rom-size",
           QString::number(rom.size())},
          board.drivesEntry('E'), "Reading data from ROM to file:");
    // Held still with the board claimed, so that no frame of its own can
    // be taken for the second program's.
    ASSERT_TRUE(testsupport::stopProcess(first.processId()));
    const int framesBefore = framesIn(log);
    ASSERT_GT(framesBefore, 0);
    const QString refusal = QString("The dump board is in use by kavo-cli (process %1); try "
                                    "again once it has finished.")
                                .arg(first.processId());

    struct Case {
        const char *name;
        QStringList arguments;
    };
    const Case cases[] = {
        {"info", {"info"}},
        {"dump", {"dump-rom", QString::fromStdString(path("second.gb")), "--auto"}},
        {"save read",
         QStringList{"read-save", QString::fromStdString(path("second.sav"))} + kSaveOptions},
        {"save write", QStringList{"write-save", QString::fromStdString(input)} + kSaveOptions},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Another letter for the same board: the claim is the board's.
        const CliResult second = runCli(c.arguments, board.drivesEntry('F'));
        EXPECT_EQ(second.exitCode, 1) << describe(second);
        EXPECT_EQ(second.lines(), QStringList({refusal})) << describe(second);
        EXPECT_EQ(framesIn(log), framesBefore);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("second.gb"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("second.sav"))));
    EXPECT_EQ(testcart::readFile(input), testcart::buildSaveImage(32768, 42));
    EXPECT_TRUE(QDir(backupFolder()).isEmpty());

    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << (started_ + first.readAllStandardOutput()).toStdString();
    EXPECT_EQ(testcart::readFile(dump.toStdString()), rom);

    // Its claim ended with it.
    const CliResult after = runCli({"info"}, board.drivesEntry('F'));
    EXPECT_EQ(after.exitCode, 0) << describe(after);
    EXPECT_TRUE(after.lines().contains("Title: CLAIMED")) << describe(after);
    EXPECT_EQ(board.unmount(), "");
    EXPECT_EQ(testcart::readFile(path("board.sav")), save);
}

// Two cartridges of one title keep their backups apart: each file carries
// the header's checksums, `backups` shows title and identity, and NAME picks
// by either. (Filed by title alone, both went under TWIN, into one
// rotation.)
TEST_F(BoardClaim, SameTitleCartridgesAreBackedUpApart) {
    const std::vector<uint8_t> one = gbCart("TWIN", 0x02, 1);
    const std::vector<uint8_t> other = gbCart("TWIN", 0x02, 2);
    ASSERT_NE(gbIdentity(one), gbIdentity(other));
    const QString newSave =
        QString::fromStdString(write("new.sav", testcart::buildSaveImage(32768, 7)));
    QStringList backups;
    for (const std::vector<uint8_t> *rom : {&one, &other}) {
        write("cart.gb", *rom);
        write("board.sav", testcart::buildSaveImage(32768, rom == &one ? 1 : 2));
        testcart::BoardMount board({"--gb", path("cart.gb"), "--save", path("board.sav")});
        const CliResult written = runCli({"write-save", newSave, "--auto"}, board.drivesEntry());
        ASSERT_EQ(written.exitCode, 0) << describe(written);
        const QRegularExpressionMatch stored =
            QRegularExpression("^Backup of the cartridge save: (.+)$",
                               QRegularExpression::MultilineOption)
                .match(written.out);
        ASSERT_TRUE(stored.hasMatch()) << describe(written);
        EXPECT_TRUE(QRegularExpression("/TWIN-" + gbIdentity(*rom) +
                                       R"(-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.sav$)")
                        .match(stored.captured(1))
                        .hasMatch())
            << stored.captured(1).toStdString();
        backups << stored.captured(1);
        EXPECT_EQ(board.unmount(), "");
    }
    EXPECT_EQ(testcart::readFile(backups[0].toStdString()), testcart::buildSaveImage(32768, 1));
    EXPECT_EQ(testcart::readFile(backups[1].toStdString()), testcart::buildSaveImage(32768, 2));

    const auto row = [](const QString &backup, const QString &identity) {
        return QRegularExpression("^" + QRegularExpression::escape(backup) +
                                  R"(\t32768\t\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\tTWIN\t)" + identity +
                                  "$");
    };
    const CliResult all = runCli({"backups", "TWIN"}, "");
    EXPECT_EQ(all.exitCode, 0) << describe(all);
    ASSERT_EQ(all.lines().size(), 2) << describe(all);
    // Ordered by name and identity.
    const int first = gbIdentity(one) < gbIdentity(other) ? 0 : 1;
    EXPECT_TRUE(
        row(backups[first], gbIdentity(first == 0 ? one : other)).match(all.lines()[0]).hasMatch())
        << describe(all);
    EXPECT_TRUE(row(backups[1 - first], gbIdentity(first == 0 ? other : one))
                    .match(all.lines()[1])
                    .hasMatch())
        << describe(all);
    for (const QString &asked :
         {gbIdentity(other), gbIdentity(other).toLower(), QString("TWIN-") + gbIdentity(other)}) {
        const CliResult picked = runCli({"backups", asked}, "");
        ASSERT_EQ(picked.lines().size(), 1) << describe(picked);
        EXPECT_TRUE(row(backups[1], gbIdentity(other)).match(picked.lines()[0]).hasMatch())
            << describe(picked);
    }
}

// A save write killed half-way leaves its record: Info and `backups` name
// the cartridge, when the write started and the backup to write back, until
// a write to that cartridge finishes. A write that finishes leaves no
// record. (Before, nothing at all said so.)
TEST_F(BoardClaim, AKilledSaveWriteIsNamedUntilTheSaveIsWrittenAgain) {
    const std::vector<uint8_t> rom = gbCart("KILLED");
    const std::vector<uint8_t> old = testcart::buildSaveImage(32768, 51);
    write("cart.gb", rom);
    write("board.sav", old);
    const QString newSave =
        QString::fromStdString(write("new.sav", testcart::buildSaveImage(32768, 52)));
    testcart::BoardMount board(
        {"--gb", path("cart.gb"), "--save", path("board.sav"), "--usb", "full"});

    QProcess killed;
    start(killed, {"write-save", newSave, "--auto"}, board.drivesEntry(), "Start write save...");
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(30000));
    const QRegularExpressionMatch stored =
        QRegularExpression("^Backup of the cartridge save: (.+)$",
                           QRegularExpression::MultilineOption)
            .match(started_);
    ASSERT_TRUE(stored.hasMatch()) << started_.toStdString();
    const QString backup = stored.captured(1);
    EXPECT_EQ(testcart::readFile(backup.toStdString()), old);
    ASSERT_EQ(journal().size(), 1);

    const QRegularExpression told(
        "^Unfinished write: the save write to KILLED \\[" + gbIdentity(rom) +
        R"(\] started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d never ended; the cartridge may hold part )"
        R"(of it\. Its save from before is in )" +
        QRegularExpression::escape(backup) +
        R"(: write that file to the cartridge to restore it\.$)");
    const CliResult info = runCli({"info"}, board.drivesEntry());
    EXPECT_EQ(info.exitCode, 0) << describe(info);
    ASSERT_FALSE(info.lines().isEmpty());
    EXPECT_TRUE(told.match(info.lines()[0]).hasMatch()) << describe(info);
    EXPECT_TRUE(info.lines().contains("Title: KILLED")) << describe(info);
    const CliResult listed = runCli({"backups"}, "");
    ASSERT_EQ(listed.lines().size(), 2) << describe(listed);
    EXPECT_TRUE(listed.lines()[0].startsWith(backup + "\t")) << describe(listed);
    EXPECT_TRUE(told.match(listed.lines()[1]).hasMatch()) << describe(listed);

    // Writing the backup back is the restore, and ends the warning.
    const CliResult restored = runCli({"write-save", backup, "--auto"}, board.drivesEntry());
    EXPECT_EQ(restored.exitCode, 0) << describe(restored);
    EXPECT_TRUE(journal().isEmpty()) << journal().join(' ').toStdString();
    const CliResult quiet = runCli({"info"}, board.drivesEntry());
    EXPECT_FALSE(quiet.out.contains("Unfinished write")) << describe(quiet);
    // A kill between writing a command and syncing it leaves the board data
    // it never saw: the kill's doing, and only once; every later run synced.
    const std::string output = board.boardOutput();
    size_t dropped = 0;
    for (size_t at = output.find("never synced"); at != std::string::npos;
         at = output.find("never synced", at + 1))
        ++dropped;
    EXPECT_LE(dropped, 1u) << output;
    const std::string unmounted = board.unmount();
    EXPECT_TRUE(unmounted.empty() || unmounted.find("never synced") != std::string::npos)
        << unmounted;
    EXPECT_EQ(testcart::readFile(path("board.sav")), old);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
