// The commands run from a program directory that has no mapper/ beside it:
// each stops at the script check, names the path it looked for, and starts
// nothing, whether or not a file was chosen.
#include "board_mount.h"
#include "cart_builder.h"
#include "e2e_support.h"
#include "ui/console.h"
#include "ui/main_tab.h"
#include "ui/settings.h"
#include "worker/famicom_thread.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testcart;
using e2e::TempDir;

namespace {

// Runs read and write commands on a real MainTab, with an emulated board mounted, and checks what
// each one adds to the console. One tab serves all steps and its log keeps growing, so each step
// records the console's state first and judges only the difference. logLines supplies the lines
// that are counted and sliced for this.
QStringList logLines(MainTab &tab) {
    return tab.console()->toPlainText().split(QLatin1Char('\n'));
}

TEST(MissingScript, CommandsNameTheScriptPathAndStayIdle) {
    // With the scripts present the commands would get past the check under test, so stop here.
    ASSERT_FALSE(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/mapper")).exists());
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x1B;
    build.romSizeCode = 1;
    build.ramSizeCode = 2;
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), buildGbRom(build)));
    BoardMount board({"--gb", tmp.path("cart.gb")});
    board.setDrivesEnv();
    MainTab tab;
    // The dialog stub captures this by reference, so each step can change its reply.
    QString answer = QString::fromStdString(tmp.path("out.gb"));
    tab.fileDialog = [&answer](bool, const QString &, const QString &, const QString &) {
        return answer;
    };
    tab.push_info();

    struct Step {
        int sysType;
        const char *script;
        void (MainTab::*command)();
        bool cancelled;
    };
    const Step steps[] = {
        {0, "gb_mbc5.nut", &MainTab::push_read_rom, false},
        {0, "gb_mbc5.nut", &MainTab::push_write_ram, true},
        {1, "gba.nut", &MainTab::push_read_ram, false},
        {1, "gba.nut", &MainTab::push_write_flash, true},
    };
    for (const Step &step : steps) {
        tab.settings()->selectSysType(step.sysType);
        answer = step.cancelled ? QString() : QString::fromStdString(tmp.path("out.bin"));
        // The old line count is the index of the first new line: with 3 lines before, mid(3) skips
        // indexes 0 to 2.
        const int first = static_cast<int>(logLines(tab).size());
        // Rules are counted in the HTML because plain text does not show them.
        const int rules = tab.console()->toHtml().count(QStringLiteral("<hr"));
        (tab.*step.command)();
        const QStringList added = logLines(tab).mid(first);
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/mapper/") +
                             QString::fromLatin1(step.script);
        // Fatal, since added[0] and added[1] are read next.
        ASSERT_GE(added.size(), 2) << step.script;
        EXPECT_EQ(added[0], QStringLiteral("Not exists script file :"));
        EXPECT_EQ(added[1], path);
        EXPECT_EQ(tab.console()->toHtml().count(QStringLiteral("<hr")), rules + 1);
        EXPECT_TRUE(tab.findChild<QPushButton *>(QStringLiteral("dumpButton"))->isEnabled());
        EXPECT_FALSE(tab.worker()->isRunning());
    }
}

} // namespace

int main(int argc, char **argv) {
    // Must precede QApplication, which picks its platform plugin on construction; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
