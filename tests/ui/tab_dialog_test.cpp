// The window: its title and pages, and closing it while an operation runs.
#include "build_date.h"
#include "console.h"
#include "firmware_update_tab.h"
#include "main_tab.h"
#include "settings.h"
#include "tab_about.h"
#include "tab_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace {

// Stands in for a run that only stops when asked (a flash erase wait) or
// when it is done (a dump, which a cancel request does not shorten).
class HeldWorker : public QThread {
public:
    // Atomic because the test's thread sets it while run() reads it on the worker's thread.
    std::atomic<bool> release{false};

protected:
    // Polls the flag every 2 ms and has no event loop, so quit() would not end it; only release
    // does.
    void run() override {
        while (!release)
            msleep(2);
    }
};

// A shown dialog watching a held worker, with scripted answers and counters. The worker is
// declared after the dialog, so it is destroyed first.
struct Closing {
    TabDialog dialog;
    HeldWorker worker;
    int questions = 0;
    int cancels = 0;

    // answer is what the close question returns; cancelStops decides whether a cancel request also
    // releases the worker or is merely counted.
    Closing(bool answer, bool cancelStops) {
        dialog.setCloseQuestion([this, answer](QWidget *) {
            ++questions;
            return answer;
        });
        // Registered before start(), so the dialog is already watching when the run begins.
        dialog.watchWorker(&worker, [this, cancelStops] {
            ++cancels;
            if (cancelStops)
                worker.release = true;
        });
        dialog.show();
        worker.start();
    }
    // A failed check returns from the test early with the worker still held. Destroying a running
    // QThread aborts the program, so it is released and joined first.
    ~Closing() {
        worker.release = true;
        worker.wait();
    }
    QString log() const { return dialog.mainTab()->console()->toPlainText(); }
};

const QString kStopping =
    QStringLiteral("Stopping the operation: the window closes once it has ended.");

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
        // qobject_cast gives null for another type, so this checks each page's class as well as
        // its position.
        QVERIFY(qobject_cast<MainTab *>(tabs->widget(0)));
        QVERIFY(qobject_cast<FirmwareUpdateTab *>(tabs->widget(1)));
        QVERIFY(qobject_cast<TabAbout *>(tabs->widget(2)));
        QVERIFY(dialog.mainTab()->console()->toPlainText().startsWith(
            "Vorlan Driver Series for GB/GBC/GBA 3.0 started."));
    }

    void aboutPageLabels() {
        TabAbout about;
        const QList<QLabel *> labels = about.findChildren<QLabel *>();
        // A wrong count returns here, before the fixed indexes below could run past the list.
        QCOMPARE(labels.size(), 6);
        QVERIFY(labels[0]->text().startsWith("* Squirrel 3.1 stable"));
        QVERIFY(labels[0]->text().contains("\n\n* Qt 5.7"));
        QCOMPARE(labels[1]->text(), QStringLiteral("GB/GBC/GBA Cartridge Dumper"));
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
        // Answers no, so a question asked by mistake would show both in the counter and in a
        // window that stays open.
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
        // cancelStops is true so that a cancel sent despite the "no" would end the run as well as
        // raise the counter.
        Closing c(false, true);
        QVERIFY(!c.dialog.close());
        QCOMPARE(c.questions, 1);
        QCOMPARE(c.cancels, 0);
        QVERIFY(c.dialog.isVisible());
        QVERIFY(c.worker.isRunning());
        QVERIFY(!c.log().contains(kStopping));
        // Once it ends of itself, closing needs no question.
        c.worker.release = true;
        QVERIFY(c.worker.wait(5000));
        // No events are processed between wait() and close(), so closing must work before any
        // queued finished signal arrives.
        QVERIFY(c.dialog.close());
        QCOMPARE(c.questions, 1);
    }

    void busyWindowCancelsAndClosesWhenTheRunEnds() {
        Closing c(true, true);
        QTest::keyClick(&c.dialog, Qt::Key_Escape);
        QCOMPARE(c.questions, 1);
        QCOMPARE(c.cancels, 1);
        QVERIFY(c.log().contains(kStopping));
        // The worker needs up to a poll interval to notice the release, so this keeps events
        // running until the window has gone.
        QTRY_VERIFY(!c.dialog.isVisible());
        QVERIFY(c.worker.isFinished());
    }

    void busyWindowWaitsForARunThatIgnoresCancel() {
        Closing c(true, false);
        c.dialog.close();
        QVERIFY(c.dialog.isVisible());
        // Asking again while already waiting would only confuse.
        c.dialog.close();
        // Two close() calls, one question: the first "yes" still stands.
        QCOMPARE(c.questions, 1);
        // The window keeps working while it waits.
        QTest::qWait(100);
        QVERIFY(c.dialog.isVisible());
        c.dialog.mainTab()->settings()->selectSysType(1);
        QCOMPARE(c.dialog.mainTab()->settings()->getSysType(), 1);
        c.worker.release = true;
        // Nobody calls close() again; the request accepted earlier has to take effect once the run
        // ends.
        QTRY_VERIFY(!c.dialog.isVisible());
    }
};

QTEST_MAIN(TabDialogTest)
#include "tab_dialog_test.moc"
