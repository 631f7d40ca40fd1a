// The Update tab: its instructions, and one press with and without a board.
// This version ships no firmware image, so a run must never claim an update.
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

    void withoutBoardReportsFailure() {
        // A drive that is present but holds no board.
        QVERIFY(QDir(drives.path()).mkpath("empty"));
        qputenv("KAVO_DRIVES", ("E=" + drives.path() + "/empty").toLocal8Bit());
        FirmwareUpdateTab tab;
        QSignalSpy outcome(tab.worker(), &UpdateThread::error);
        pressUpdate(tab);
        QCOMPARE(outcome.count(), 1);
        QCOMPARE(outcome.at(0).at(0).toInt(), 0);
        QCOMPARE(textLines(tab).mid(2),
                 (QStringList{"Starting update firmware , pelase wait...", "Can not found device.",
                              ">Operation failure."}));
        QCOMPARE(tab.findChild<QProgressBar *>()->value(), 0);
    }

    void withBoardShowsFirmwareAndChangesNothing() {
        const QString board = drives.path() + "/board";
        QVERIFY(QDir(drives.path()).mkpath("board"));
        QByteArray reply(0x8000 + 512, '\x5a');
        const QByteArray firmware("KDX_PCB02_FW303\0", 16);
        reply.replace(0x8000, firmware.size(), firmware);
        QFile file(board + "/V-DRIVER.DMP");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(reply), qint64(reply.size()));
        file.close();
        qputenv("KAVO_DRIVES", ("E=" + board).toLocal8Bit());

        FirmwareUpdateTab tab;
        QSignalSpy outcome(tab.worker(), &UpdateThread::error);
        const QStringList oneRun = {
            "Starting update firmware , pelase wait...", "Device firmware: KDX_PCB02_FW303",
            "This version includes no firmware update; the board keeps its firmware."};
        pressUpdate(tab);
        pressUpdate(tab);
        QCOMPARE(outcome.count(), 2);
        QCOMPARE(outcome.at(0).at(0).toInt(), 2); // neither success nor failure
        QCOMPARE(textLines(tab), kInstructions + oneRun + oneRun);
        QVERIFY(!tab.console()->toPlainText().contains("successful"));
        // The board's files are only read.
        QCOMPARE(QDir(board).entryList(QDir::Files), QStringList{"V-DRIVER.DMP"});
    }

private:
    QTemporaryDir drives;
};

QTEST_MAIN(UpdateTabTest)
#include "update_tab_test.moc"
