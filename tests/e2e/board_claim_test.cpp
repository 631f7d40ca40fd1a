// The window and kavo-cli on one board: the window's Info and runs claim the
// board as kavo-cli does, so neither program's commands land between the
// other's. The window is driven through its tab offscreen; kavo-cli runs as
// a process of its own.
#include "board_mount.h"
#include "cart_builder.h"
#include "cli_process.h"
#include "data_home.h"
#include "e2e_support.h"
#include "ui/console.h"
#include "ui/main_tab.h"
#include "ui/settings.h"
#include "worker/famicom_thread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testcart;
using e2e::TempDir;

namespace {

QString logText(MainTab &tab) {
    return tab.console()->toPlainText();
}

bool idle(MainTab &tab) {
    return tab.findChild<QPushButton *>(QStringLiteral("dumpButton"))->isEnabled() &&
           !tab.worker()->isRunning();
}

// Lets the window's event loop run until its log shows text.
bool waitForLog(MainTab &tab, const QString &text) {
    QElapsedTimer waited;
    waited.start();
    while (!logText(tab).contains(text) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return logText(tab).contains(text);
}

QString refusal(const QString &program, qint64 pid) {
    return QString("The dump board is in use by %1 (process %2); try again once it has "
                   "finished.")
        .arg(program)
        .arg(pid);
}

// A flash cartridge whose erase takes ten minutes holds either program in
// its erase wait, with the board claimed, for as long as the test needs.
TEST(WindowAndCli, EachKeepsTheOtherOffTheBoardWhileItHasIt) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x19;
    build.romSizeCode = 3;
    ASSERT_TRUE(writeFile(tmp.path("new.gb"), buildGbRom(build)));
    const QString rom = QString::fromStdString(tmp.path("new.gb"));
    BoardMount board({"--gb-flash", "256K", "--flash-width", "8", "--erase-ms", "600000"});
    board.setDrivesEnv();
    const std::string drives = board.drivesEntry();
    MainTab tab;
    QString answer = rom;
    tab.fileDialog = [&answer](bool, const QString &, const QString &, const QString &) {
        return answer;
    };
    tab.push_info();
    tab.settings()->selectSysType(0);

    // The window's run has the board: kavo-cli's Info is turned away,
    // naming this program.
    tab.push_write_flash();
    ASSERT_TRUE(waitForLog(tab, "Start erase flash chip...")) << logText(tab).toStdString();
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const testsupport::CliResult refused =
        testsupport::runCliProcess(KAVO_CLI_PATH, {"info"}, drives);
    EXPECT_EQ(refused.exitCode, 1) << testsupport::describe(refused);
    EXPECT_EQ(refused.lines(), QStringList({refusal(self, QCoreApplication::applicationPid())}))
        << testsupport::describe(refused);
    tab.worker()->canceled();
    tab.worker()->wait();
    ASSERT_TRUE(waitForLog(tab, ">Operation failure."));
    // Let go with the run's end. (An erased flash cartridge has no header
    // to report; the board itself answers.)
    const testsupport::CliResult after =
        testsupport::runCliProcess(KAVO_CLI_PATH, {"info"}, drives);
    EXPECT_EQ(after.lines().value(0), QStringLiteral("--Device information--"))
        << testsupport::describe(after);

    // kavo-cli's run has it: the window's Info and its commands say who,
    // and send nothing.
    QProcess cli;
    testsupport::startCliProcess(cli, KAVO_CLI_PATH,
                                 {"flash", rom, "--system", "gb", "--mbc", "MBC5"}, drives,
                                 QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
    QByteArray seen;
    ASSERT_TRUE(testsupport::readUntil(cli, seen, "Start erase flash chip...", 30000))
        << seen.toStdString();
    const QString held = refusal("kavo-cli", cli.processId());
    tab.console()->clear();
    tab.push_info();
    EXPECT_EQ(logText(tab), held);
    tab.console()->clear();
    answer = QString::fromStdString(tmp.path("dump.gb"));
    tab.push_read_rom();
    EXPECT_EQ(logText(tab), held);
    EXPECT_TRUE(idle(tab));
    EXPECT_FALSE(QFileInfo::exists(answer));

    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 1);
    tab.console()->clear();
    tab.push_info();
    EXPECT_TRUE(logText(tab).startsWith("--Device information--")) << logText(tab).toStdString();
    EXPECT_EQ(board.unmount(), "");
}

// A save write killed half-way is named by the window's next Info, first,
// with the backup to write back.
TEST(WindowAndCli, TheWindowsInfoNamesAWriteKavoCliNeverFinished) {
    TempDir tmp;
    GbCartBuild build;
    build.title = "HALFWAY";
    build.cartType = 0x1B; // MBC5+RAM+BATTERY
    build.romSizeCode = 2;
    build.ramSizeCode = 3;
    const std::vector<uint8_t> rom = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), rom));
    ASSERT_TRUE(writeFile(tmp.path("board.sav"), buildSaveImage(32768, 61)));
    ASSERT_TRUE(writeFile(tmp.path("new.sav"), buildSaveImage(32768, 62)));
    BoardMount board(
        {"--gb", tmp.path("cart.gb"), "--save", tmp.path("board.sav"), "--usb", "full"});
    board.setDrivesEnv();

    // kavo-cli keeps its records where the window does.
    QProcess cli;
    testsupport::startCliProcess(
        cli, KAVO_CLI_PATH, {"write-save", QString::fromStdString(tmp.path("new.sav")), "--auto"},
        board.drivesEntry(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
    QByteArray seen;
    ASSERT_TRUE(testsupport::readUntil(cli, seen, "Start write save...", 30000))
        << seen.toStdString();
    cli.kill();
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QString backup =
        QString::fromUtf8(seen).section("Backup of the cartridge save: ", 1).section('\n', 0, 0);
    ASSERT_FALSE(backup.isEmpty()) << seen.toStdString();

    MainTab tab;
    tab.console()->clear();
    tab.push_info();
    const QStringList lines = logText(tab).split('\n');
    const QString identity =
        QString::asprintf("%02X%04X", gbHeaderChecksum(rom), gbGlobalChecksum(rom));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith("Unfinished write: the save write to HALFWAY [" + identity +
                                    "] started "))
        << logText(tab).toStdString();
    EXPECT_TRUE(lines[0].endsWith("Its save from before is in " + backup +
                                  ": write that file to the cartridge to restore it."))
        << logText(tab).toStdString();
    EXPECT_TRUE(lines.contains("Title: HALFWAY")) << logText(tab).toStdString();
    // A kill between writing a command and syncing it leaves the board data
    // it never saw: that is the kill's doing, not the program's.
    const std::string unmounted = board.unmount();
    EXPECT_TRUE(unmounted.empty() || unmounted.find("never synced") != std::string::npos)
        << unmounted;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program names itself: its data folder is kavo-cli's.
    QCoreApplication::setApplicationName(QStringLiteral("kavo"));
    const testsupport::DataHome dataHome;
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
