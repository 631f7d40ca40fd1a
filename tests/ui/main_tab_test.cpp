// The main tab right after start-up and its status slots.
#include "ui/console.h"
#include "ui/main_tab.h"
#include "ui/settings.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// Gives each test a fresh MainTab, calls its slots or clicks its buttons, and reads the result
// from child widgets found by object name and from the console's text. expectIdle() holds the one
// definition of the resting state that several tests come back to. The buttons listed here are
// enabled and disabled together; cancelButton is left out because it goes the opposite way.
const char *const kCommandButtons[] = {"infoButton", "dumpButton", "flashButton", "readRamButton",
                                       "writeRamButton"};

QStringList logLines(MainTab &tab) {
    return tab.console()->toPlainText().split(QLatin1Char('\n'));
}

// A failed check returns from this helper, not from the test that called it; the test is marked
// failed but carries on with its next line.
void expectIdle(MainTab &tab) {
    for (const char *name : kCommandButtons)
        QVERIFY2(tab.findChild<QPushButton *>(name)->isEnabled(), name);
    QVERIFY(!tab.findChild<QPushButton *>("cancelButton")->isEnabled());
    auto *bar = tab.findChild<QProgressBar *>();
    QCOMPARE(bar->minimum(), 0);
    // The empty bar is 0 of 1, because a QProgressBar with both limits at 0 shows a busy animation
    // instead.
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(bar->value(), 0);
}

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data supplies the rows for
// the slot named without that ending.
class MainTabTest : public QObject {
    Q_OBJECT

private slots:
    void startsIdleWithBanner() {
        MainTab tab;
        expectIdle(tab);
        const QStringList lines = logLines(tab);
        // The five banner lines and at least one blank line after them.
        QVERIFY2(lines.size() >= 6, qPrintable(lines.join('|')));
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{"Vorlan Driver Series for GB/GBC/GBA 3.0 started.",
                              "Support all functions, need KDX_PCB02_FW303 firmware.",
                              "To dump GB/GBC cartridge,please switch power to 5V.",
                              "To dump GBA cartridge,please switch power to 3.3V.",
                              "Part of homebrew GB/GBC flash cart need 3.3V power."}));
        for (const QString &line : lines.mid(5))
            QVERIFY(line.trimmed().isEmpty());
        // The firmware name is the one coloured span of the banner.
        QVERIFY(
            tab.console()->toHtml().contains(QStringLiteral("color:#ffcc00;\">KDX_PCB02_FW303")));
        QCOMPARE(tab.findChild<QPushButton *>("dumpButton")->toolTip(),
                 QStringLiteral("Dump ROM from cartridge!"));
        QCOMPARE(tab.settings()->getMbcScript(), QStringLiteral("gb_mbc5.nut"));
    }

    void printErrorReportsAndReturnsToIdle_data() {
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("status"); // empty: no status line
        // Codes 2 and -1 print no status, yet must still draw the rule and return the tab to idle.
        QTest::newRow("failure") << 0 << ">Operation failure.";
        QTest::newRow("success") << 1 << ">Success!";
        QTest::newRow("no outcome") << 2 << QString();
        QTest::newRow("other") << -1 << QString();
    }
    void printErrorReportsAndReturnsToIdle() {
        QFETCH(int, err);
        QFETCH(QString, status);
        MainTab tab;
        // Puts the tab in the busy state first, since a new tab is idle already and would prove
        // nothing about the return.
        tab.setEnabledButtons(false);
        tab.setProgress(3, 8);
        // Blocks are numbered from 0, so the count before the call is the number of the first
        // block added by it: with 6 blocks, 0 to 5, the status line is block 6.
        const int blocksBefore = tab.console()->document()->blockCount();
        tab.print_error(err);
        expectIdle(tab);

        QTextDocument *doc = tab.console()->document();
        const int added = doc->blockCount() - blocksBefore;
        // A rule is a paragraph of its own followed by the empty line of <br>.
        const QString html = tab.console()->toHtml();
        QVERIFY(html.contains(QStringLiteral("<hr")));
        if (status.isEmpty()) {
            // The banner has no '>' of its own, so one anywhere in the text would be a status
            // line.
            QVERIFY(!tab.console()->toPlainText().contains('>'));
        } else {
            QCOMPARE(doc->findBlockByNumber(blocksBefore).text(), status);
            QVERIFY(added >= 2);
        }
        // The rule must have been taken as markup, not shown as literal text.
        QVERIFY(!tab.console()->toPlainText().contains(QStringLiteral("<hr>")));
    }

    // Each button runs its own command: the file dialog it opens says which.
    void eachButtonAsksForItsOwnFile_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("caption");
        QTest::newRow("dump") << "dumpButton" << true << "Read ROM to...";
        QTest::newRow("read ram") << "readRamButton" << true << "Read save to...";
        QTest::newRow("write ram") << "writeRamButton" << false << "Get Save File.";
        QTest::newRow("flash") << "flashButton" << false << "Get ROM File.";
    }
    void eachButtonAsksForItsOwnFile() {
        QFETCH(QString, button);
        QFETCH(bool, save);
        QFETCH(QString, caption);
        MainTab tab;
        QStringList asked;
        // Starts as the opposite of the expected value, so the comparison fails if the dialog is
        // never asked for.
        bool askedToSave = !save;
        // Stands in for the real dialog, which would wait for a user, and returns an empty name as
        // a cancelled one does.
        tab.fileDialog = [&](bool saveDialog, const QString &title, const QString &) {
            asked << title;
            askedToSave = saveDialog;
            return QString();
        };
        tab.findChild<QPushButton *>(button)->click();
        // A list of exactly one caption also rules out a second dialog.
        QCOMPARE(asked, QStringList{caption});
        QCOMPARE(askedToSave, save);
        // No board was ever found, so nothing starts.
        expectIdle(tab);
    }

    void busyDisablesCommandsOnly() {
        MainTab tab;
        tab.setEnabledButtons(false);
        for (const char *name : kCommandButtons)
            QVERIFY2(!tab.findChild<QPushButton *>(name)->isEnabled(), name);
        QVERIFY(tab.findChild<QPushButton *>("cancelButton")->isEnabled());
        QVERIFY(tab.settings()->isEnabled());
        tab.setEnabledButtons(true);
        expectIdle(tab);
    }

    void progressShowsValueOfMax() {
        MainTab tab;
        tab.setProgress(3, 8);
        auto *bar = tab.findChild<QProgressBar *>();
        QCOMPARE(bar->maximum(), 8);
        QCOMPARE(bar->value(), 3);
        tab.setProgress(0, 1);
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 0);
    }

    void logLinesKeepOrderAndFollowTheEnd() {
        MainTab tab;
        tab.info(QStringLiteral("first\nsecond"));
        for (int i = 0; i < 200; ++i)
            tab.info(QStringLiteral("line %1").arg(i));
        const QStringList lines = logLines(tab);
        const int first = lines.indexOf(QStringLiteral("first"));
        // Above 0 because the banner comes first.
        QVERIFY(first > 0);
        QCOMPARE(lines.at(first + 1), QStringLiteral("second"));
        // The last line is the text itself, so info() leaves no empty line after it.
        QCOMPARE(lines.last(), QStringLiteral("line 199"));
        QVERIFY(tab.console()->textCursor().atEnd());
        QVERIFY(!tab.console()->textCursor().hasSelection());
    }
};

// Supplies main() for this test program; the .moc include after it is needed because a Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(MainTabTest)
#include "main_tab_test.moc"
