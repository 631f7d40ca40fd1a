// The pictures a run leaves, in a small window beside the main tab: a
// finished ROM dump shows its boot preview without taking room from the log,
// a dump that draws nothing is reported, and a camera save just read offers
// its photos for export.
#include "cart_builder.h"
#include "preview/boot_preview.h"
#include "test_roms.h"
#include "ui/console.h"
#include "ui/main_tab.h"
#include "ui/run_pictures.h"
#include "worker/famicom_thread.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The worker's end of a run, as the window sees it after a real operation.
void endRun(MainTab &tab, int operation, const QString &file, int err) {
    tab.worker()->operation = operation;
    tab.worker()->fileName = file;
    emit tab.worker()->error(err);
}

} // namespace

class RunPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void romDumpShowsItsBootPreview() {
        if (!preview::bootPreviewBuiltIn())
            QSKIP("built without the boot preview (KAVO_BOOT_PREVIEW=OFF)");
        QTemporaryDir dir;
        const QString rom = dir.filePath("game.gb");
        QVERIFY(testcart::writeFile(rom.toStdString(), testcart::buildGbPictureRom(0x55, 0x33)));
        MainTab tab;
        auto *pictures = tab.findChild<RunPictures *>();
        QVERIFY(pictures);
        QSignalSpy done(pictures, &RunPictures::previewDone);
        endRun(tab, OpGbDumpRom, rom, 1);
        QVERIFY(done.wait(30000));
        auto *label = tab.findChild<QLabel *>("bootPreview");
        QVERIFY(!label->isHidden());
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(160, 144));
        QCOMPARE(pictures->previewFrame().pixel(1, 0), pictures->previewFrame().pixel(5, 7));
        QVERIFY(pictures->previewFrame().pixel(0, 0) != pictures->previewFrame().pixel(1, 0));
        QVERIFY(!tab.console()->toPlainText().contains("did not show a picture"));
    }

    // The log keeps its size whatever a run leaves to look at: at the page's
    // default size, after a dump's preview the page is as large as before
    // and the log shows as many lines; the preview is a small window of its
    // own, on the screen, gone once the next command starts. (Run again at
    // QT_SCALE_FACTOR=2, where the screen holds a quarter of the pixels.)
    void previewLeavesTheLogItsSize() {
        if (!preview::bootPreviewBuiltIn())
            QSKIP("built without the boot preview (KAVO_BOOT_PREVIEW=OFF)");
        QTemporaryDir dir;
        const QString rom = dir.filePath("game.gba");
        QVERIFY(testcart::writeFile(rom.toStdString(), testcart::buildGbaPictureRom(3)));
        MainTab tab;
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QCoreApplication::processEvents();
        const auto shownLines = [&tab] {
            return tab.console()->viewport()->height() / tab.console()->fontMetrics().lineSpacing();
        };
        const QSize pageBefore = tab.size();
        const int linesBefore = shownLines();
        QVERIFY(linesBefore > 0);

        auto *pictures = tab.findChild<RunPictures *>();
        QSignalSpy done(pictures, &RunPictures::previewDone);
        endRun(tab, OpGbaDumpRom, rom, 1);
        QVERIFY(done.wait(30000));
        QCoreApplication::processEvents();
        QVERIFY(!tab.findChild<QLabel *>("bootPreview")->isHidden());
        QCOMPARE(tab.size(), pageBefore);
        QVERIFY2(shownLines() >= linesBefore,
                 qPrintable(QString("%1 lines, %2 before").arg(shownLines()).arg(linesBefore)));
        QVERIFY(pictures->isWindow());
        QVERIFY(pictures->isVisible());
        const QRect screen = tab.screen()->availableGeometry();
        QVERIFY2(screen.contains(pictures->frameGeometry()),
                 qPrintable(QString("preview at %1,%2 %3x%4 on a %5x%6 screen")
                                .arg(pictures->frameGeometry().x())
                                .arg(pictures->frameGeometry().y())
                                .arg(pictures->frameGeometry().width())
                                .arg(pictures->frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));

        // Where the screen has room beside the page, the preview covers none
        // of it.
        if (screen.width() >= tab.frameGeometry().width() + pictures->frameGeometry().width() + 16)
            QVERIFY(!pictures->frameGeometry().intersects(tab.frameGeometry()));

        pictures->forgetRun(); // the next command
        QVERIFY(!pictures->isVisible());
        QCOMPARE(tab.size(), pageBefore);
    }

    void blankDumpIsReportedAfterItsSuccess() {
        if (!preview::bootPreviewBuiltIn())
            QSKIP("built without the boot preview (KAVO_BOOT_PREVIEW=OFF)");
        QTemporaryDir dir;
        const QString rom = dir.filePath("blank.gba");
        QVERIFY(testcart::writeFile(rom.toStdString(), testcart::buildGbaPictureRom(0)));
        MainTab tab;
        QSignalSpy done(tab.findChild<RunPictures *>(), &RunPictures::previewDone);
        endRun(tab, OpGbaDumpRom, rom, 1);
        QVERIFY(done.wait(30000));
        const QString log = tab.console()->toPlainText();
        QVERIFY(log.indexOf(">Success!") >= 0);
        QVERIFY(log.indexOf("The dump did not show a picture: it may not boot.") >
                log.indexOf(">Success!"));
    }

    void failedDumpMakesNoPreview() {
        MainTab tab;
        QSignalSpy done(tab.findChild<RunPictures *>(), &RunPictures::previewDone);
        endRun(tab, OpGbDumpRom, QStringLiteral("/nonexistent/game.gb"), 0);
        QVERIFY(!done.wait(300));
        QVERIFY(tab.findChild<QLabel *>("bootPreview")->isHidden());
    }

    void cameraSaveOffersItsPhotos() {
        QTemporaryDir dir;
        std::vector<uint8_t> table(30, 0xFF);
        table[4] = 0;
        table[1] = 1;
        const QString save = dir.filePath("camera.sav");
        const QString game = dir.filePath("game.sav");
        QVERIFY(testcart::writeFile(save.toStdString(), testcart::buildCameraSave(table)));
        QVERIFY(testcart::writeFile(game.toStdString(), testcart::buildSaveImage(0x20000)));
        MainTab tab;
        auto *pictures = tab.findChild<RunPictures *>();
        auto *button = tab.findChild<QPushButton *>("exportPhotosButton");
        QVERIFY(button->isHidden());

        endRun(tab, OpGbDumpSave, game, 1); // 128 KiB, but no album
        QVERIFY(button->isHidden());
        endRun(tab, OpGbDumpSave, save, 0); // the read failed
        QVERIFY(button->isHidden());
        endRun(tab, OpGbDumpSave, save, 1);
        QVERIFY(!button->isHidden());

        const QString out = dir.filePath("photos");
        pictures->folderDialog = [out] { return out; };
        tab.findChild<QComboBox *>("photoScale")->setCurrentIndex(2);
        button->click();
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList({"photo-01.png", "photo-02.png"}));
        QCOMPARE(QImage(QDir(out).filePath("photo-01.png")).size(), QSize(512, 448));
        QVERIFY(tab.console()->toPlainText().contains("2 photo(s) written to " + out));

        endRun(tab, OpGbWriteSave, save, 1); // another command: the offer goes
        QVERIFY(button->isHidden());
    }
};

QTEST_MAIN(RunPicturesTest)
#include "run_pictures_test.moc"
