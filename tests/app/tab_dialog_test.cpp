// The window: its title and pages, and closing it while an operation runs.
#include "app/build_date.h"
#include "app/tab_about.h"
#include "app/tab_dialog.h"
#include "ui/console.h"
#include "ui/firmware_update_tab.h"
#include "ui/main_tab.h"
#include "ui/settings.h"
#include "ui/update_thread.h"
#include "worker/famicom_thread.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// Stands in for a run that only stops when asked (a flash erase wait) or
// when it is done (a dump, which a cancel request does not shorten).
class HeldWorker : public QThread {
public:
    // Atomic because the test thread sets it while run() reads it on the worker thread.
    std::atomic<bool> release{false};

protected:
    // Polls every 2 ms, so the thread ends shortly after release is set and for no other reason:
    // an interruption request is not looked at.
    void run() override {
        while (!release)
            msleep(2);
    }
};

// A shown dialog with a held worker already running, and counters for what the dialog asked and
// requested. The worker must have ended before the members are destroyed, which the destructor
// sees to.
struct Closing {
    TabDialog dialog;
    HeldWorker worker;
    int questions = 0;
    int cancels = 0;

    // answer is what the user replies to the close question; cancelStops tells whether the cancel
    // request releases the worker (a run that can be stopped) or is merely counted (a run that
    // ignores it).
    Closing(bool answer, bool cancelStops) {
        dialog.setCloseQuestion([this, answer](QWidget *) {
            ++questions;
            return answer;
        });
        // Registered before start(), so the dialog already watches the worker when its run begins.
        dialog.watchWorker(&worker, [this, cancelStops] {
            ++cancels;
            if (cancelStops)
                worker.release = true;
        });
        dialog.show();
        worker.start();
    }
    // A failed QVERIFY returns from the test early, possibly with the worker still held.
    // Destroying a QThread that is still running is fatal, so it is released and joined here
    // whatever the test did.
    ~Closing() {
        worker.release = true;
        worker.wait();
    }
    QString log() const { return dialog.mainTab()->console()->toPlainText(); }
};

// Compared as a substring of the console text, so it has to match the program's message character
// for character.
const QString kStopping =
    QStringLiteral("Stopping the operation: the window closes once it has ended.");

// Records the enabled state of a widget at each change of it.
class EnabledRecorder : public QObject {
public:
    // Oldest first, holding the new state after each change; it stays empty when the widget was
    // left alone.
    QList<bool> states;

protected:
    // Qt sends EnabledChange after the state has changed, so isEnabled() already gives the new
    // value. The cast holds because the filter is installed on widgets only.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::EnabledChange)
            states << static_cast<QWidget *>(watched)->isEnabled();
        // False passes the event on, so the watched button behaves as it would without the
        // recorder.
        return false;
    }
};

} // namespace

class TabDialogTest : public QObject {
    Q_OBJECT

private slots:
    void titleAndPages() {
        TabDialog dialog;
        QCOMPARE(dialog.windowTitle(), "Kavo Driver 3.0 build - " + buildDate());
        QTabWidget *tabs = dialog.tabs();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("GB"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Update"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("About"));
        // qobject_cast gives null for a page of another class, so these three check the order of
        // the pages as well as their types.
        QVERIFY(qobject_cast<MainTab *>(tabs->widget(0)));
        QVERIFY(qobject_cast<FirmwareUpdateTab *>(tabs->widget(1)));
        QVERIFY(qobject_cast<TabAbout *>(tabs->widget(2)));
        QVERIFY(dialog.mainTab()->console()->toPlainText().startsWith(
            "Vorlan Driver Series for GB/GBC/GBA 3.0 started."));
    }

    void aboutPageLabels() {
        TabAbout about;
        // The labels are told apart by their position among the page's children, so a label added
        // or moved in the page shifts the indexes below.
        const QList<QLabel *> labels = about.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 6);
        QVERIFY(labels[0]->text().startsWith("* Squirrel 3.1 stable"));
        QVERIFY(labels[0]->text().contains("\n\n* Qt 5.7"));
        QCOMPARE(labels[1]->text(), QStringLiteral("GB/GBC/GBA Cartridge Dumper"));
        QVERIFY(labels[2]->text().startsWith(QStringLiteral("Kavo " KAVO_VERSION "\n")));
        QVERIFY(labels[3]->text().startsWith("Web site: <a href=\"https://"));
        QVERIFY(labels[3]->openExternalLinks());
        QVERIFY(labels[4]->text().startsWith("Email: <a href=\"mailto:"));
        QVERIFY(labels[4]->openExternalLinks());
        QVERIFY(labels[5]->text().endsWith("directly on console \n  (rewritable cartridge "
                                           "required).\n"));
    }

    void idleWindowClosesWithoutAsking() {
        TabDialog dialog;
        int questions = 0;
        // Answers no on purpose: if an idle window did ask, it would stay open and both checks at
        // the end would fail.
        dialog.setCloseQuestion([&](QWidget *) {
            ++questions;
            return false;
        });
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(questions, 0);
    }

    void busyWindowStaysWhenTheUserSaysNo() {
        Closing c(false, true);
        // close() returns false when the window refuses the close event.
        QVERIFY(!c.dialog.close());
        QCOMPARE(c.questions, 1);
        QCOMPARE(c.cancels, 0);
        QVERIFY(c.dialog.isVisible());
        QVERIFY(c.worker.isRunning());
        QVERIFY(!c.log().contains(kStopping));
        // Once it ends of itself, closing needs no question.
        c.worker.release = true;
        // wait() blocks without running the event loop, so a slot queued to this thread by the
        // worker's end has not run yet when close() is called on the next line.
        QVERIFY(c.worker.wait(5000));
        QVERIFY(c.dialog.close());
        QCOMPARE(c.questions, 1);
    }

    void busyWindowCancelsAndClosesWhenTheRunEnds() {
        Closing c(true, true);
        QTest::keyClick(&c.dialog, Qt::Key_Escape);
        QCOMPARE(c.questions, 1);
        QCOMPARE(c.cancels, 1);
        QVERIFY(c.log().contains(kStopping));
        // QTRY_VERIFY runs the event loop while it polls; the window needs that to learn that the
        // worker has ended and to close itself.
        QTRY_VERIFY(!c.dialog.isVisible());
        QVERIFY(c.worker.isFinished());
    }

    void busyWindowWaitsForARunThatIgnoresCancel() {
        Closing c(true, false);
        c.dialog.close();
        QVERIFY(c.dialog.isVisible());
        // Asking again while already waiting would only confuse.
        c.dialog.close();
        QCOMPARE(c.questions, 1);
        // The window keeps working while it waits.
        QTest::qWait(100);
        QVERIFY(c.dialog.isVisible());
        // Changing a setting and reading it back shows that the page still responds while the
        // close is pending.
        c.dialog.mainTab()->settings()->selectSysType(1);
        QCOMPARE(c.dialog.mainTab()->settings()->getSysType(), 1);
        c.worker.release = true;
        QTRY_VERIFY(!c.dialog.isVisible());
    }

    // A mapper script that loops without reaching a native ignores Cancel,
    // as every entry point does; closing the window (answering Yes) asks the
    // run to stop, which reaches the script engine itself.
    void closingEndsAMapperScriptThatNeverReachesANative() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString script = dir.filePath("loop.nut");
        {
            // The inner block closes the file, so the whole script is on the disk before the
            // worker opens it.
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The script prints once and then spins for good, so the printed word tells the test
            // that the loop is about to be entered.
            file.write("function cpu_dump(h, a, b) {\n"
                       "    print(\"looping\");\n"
                       "    local spins = 0;\n"
                       "    while (true) {\n"
                       "        spins++;\n"
                       "    }\n"
                       "}\n");
        }
        TabDialog dialog;
        int questions = 0;
        dialog.setCloseQuestion([&questions](QWidget *) {
            ++questions;
            return true;
        });
        dialog.show();
        MainTab *main = dialog.mainTab();
        FamicomThread *worker = main->worker();
        // The run's parameters are set before start(), because the worker thread reads them once
        // it runs.
        worker->operation = OpGbDumpRom;
        worker->romSize = 0x8000;
        worker->scriptPath = script;
        worker->fileName = dir.filePath("out.gb");
        // The script reaches no board: none is looked for.
        worker->prepared.boardFound = true;
        worker->start();
        // Waits for the script itself to be running; a cancel sent earlier could meet the run
        // while it is still starting up.
        QTRY_VERIFY(main->console()->toPlainText().contains("looping"));
        main->findChild<QPushButton *>("cancelButton")->click();
        // Gives a cancel that did stop the script time to show; the run still going afterwards
        // proves that the click alone does not end it.
        QTest::qWait(200);
        QVERIFY(worker->isRunning());
        dialog.close();
        QCOMPARE(questions, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
        QVERIFY(worker->isFinished());
        QVERIFY(main->console()->toPlainText().contains(
            "Stopped on request: the read ended early; no file was written."));
        QVERIFY(!QFile::exists(dir.filePath("out.gb")));
    }

    // The update run touches no board, so it holds nothing on the main tab:
    // no command button changes state while it runs.
    void updateRunLeavesTheMainTabAlone() {
        TabDialog dialog;
        MainTab *main = dialog.mainTab();
        const QStringList names{"infoButton",    "dumpButton",     "flashButton",
                                "readRamButton", "writeRamButton", "cancelButton"};
        // Held by pointer because a QObject cannot be copied or moved and the buttons keep the
        // filter's address while the vector grows. Declared after the dialog, so the recorders go
        // first, and a destroyed filter is dropped by Qt.
        std::vector<std::unique_ptr<EnabledRecorder>> recorders;
        for (const QString &name : names) {
            auto *button = main->findChild<QPushButton *>(name);
            QVERIFY(button);
            recorders.push_back(std::make_unique<EnabledRecorder>());
            button->installEventFilter(recorders.back().get());
        }
        // The spy is connected before the click, so the signal cannot slip past it. The run is
        // expected to end by reporting exactly one error.
        QSignalSpy outcome(dialog.updateTab()->worker(), &UpdateThread::error);
        dialog.updateTab()->findChild<QPushButton *>("updateButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(outcome.count(), 1, 10000);
        QVERIFY(dialog.updateTab()->worker()->wait(10000));
        // Delivers what the ending thread queued, so that a late change to a button is recorded
        // before the lists are compared.
        QCoreApplication::processEvents();
        // The history is compared, not just the final state: a button disabled and enabled again
        // would leave {false, true} here, although it looks untouched at the end.
        for (const auto &recorder : recorders)
            QCOMPARE(recorder->states, QList<bool>{});
        QVERIFY(main->findChild<QPushButton *>("dumpButton")->isEnabled());
    }
};

QTEST_MAIN(TabDialogTest)
#include "tab_dialog_test.moc"
