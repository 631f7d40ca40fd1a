// The Update tab: its instructions, and what one press adds. This program
// cannot update a board's firmware, so a run must never claim an update,
// and it has no reason to touch the board.
#include "device/device_link.h"
#include "ui/console.h"
#include "ui/firmware_update_tab.h"
#include "ui/update_thread.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList textLines(FirmwareUpdateTab &tab) {
    QStringList out;
    for (const QString &line : tab.console()->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

// One press, waited for until the worker's outcome has been shown.
void pressUpdate(FirmwareUpdateTab &tab) {
    auto *button = tab.findChild<QPushButton *>("updateButton");
    QVERIFY(button->isEnabled());
    QSignalSpy outcome(tab.worker(), &UpdateThread::error);
    button->click();
    QVERIFY(!button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(outcome.count(), 1, 10000);
    QTRY_VERIFY(button->isEnabled());
    QVERIFY(tab.worker()->wait(10000));
}

const QStringList kInstructions = {"First turn off anti-virus software.",
                                   "Next press \"Update Firmware\" to update firmware."};

} // namespace

class UpdateTabTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(drives.isValid());
        deviceLink() = DeviceLink{};
    }
    void cleanup() {
        qunsetenv("KAVO_DRIVES");
        deviceLink() = DeviceLink{};
    }

    void startsWithInstructions() {
        FirmwareUpdateTab tab;
        QCOMPARE(textLines(tab), kInstructions);
        auto *bar = tab.findChild<QProgressBar *>();
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 0);
        QVERIFY(tab.findChild<QPushButton *>("updateButton")->isEnabled());
    }

    // One press adds exactly: the starting line, the line that says no
    // update is possible, the failure line and the rule; two presses the
    // same twice. With a board's files on a drive or without, nothing is
    // looked for or sent: no drive is scanned and no command file appears.
    void onePressAddsExactlyTheFourLinesAndSendsNothing() {
        const QString board = drives.path() + "/board";
        QVERIFY(QDir(drives.path()).mkpath("board"));
        QByteArray reply(0x8000 + 512, '\x5a');
        reply.replace(0x8000, 16, QByteArray("KDX_PCB02_FW303\0", 16));
        QFile file(board + "/V-DRIVER.DMP");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(reply), qint64(reply.size()));
        file.close();
        for (const QByteArray &drivesValue : {QByteArray(), ("E=" + board).toLocal8Bit()}) {
            qputenv("KAVO_DRIVES", drivesValue);
            FirmwareUpdateTab tab;
            QSignalSpy outcome(tab.worker(), &UpdateThread::error);
            const QStringList oneRun = {"Starting update firmware , pelase wait...",
                                        "This program cannot update the board's firmware; the "
                                        "board keeps the firmware it has.",
                                        ">Operation failure."};
            pressUpdate(tab);
            pressUpdate(tab);
            QCOMPARE(outcome.count(), 2);
            QCOMPARE(outcome.at(0).at(0).toInt(), 0);
            QCOMPARE(outcome.at(1).at(0).toInt(), 0);
            QCOMPARE(textLines(tab), kInstructions + oneRun + oneRun);
            QCOMPARE(tab.console()->toHtml().count(QStringLiteral("<hr")), 2);
            QCOMPARE(tab.findChild<QProgressBar *>()->value(), 0);
            QCOMPARE(deviceLink().deviceLetter, '\0');
            QCOMPARE(QDir(board).entryList(QDir::Files), QStringList{"V-DRIVER.DMP"});
        }
    }

private:
    QTemporaryDir drives;
};

QTEST_MAIN(UpdateTabTest)
#include "update_tab_test.moc"
