// What the main tab adds around a run: the preparation step of a first
// command, the file dialogs, the progress text, warning lines and the log's
// menu. Against the board held in memory.
#include "cart_builder.h"
#include "full_disk.h"
#include "gb_mgba_cart.h"
#include "memory_board.h"
#include "session/progress_meter.h"
#include "ui/console.h"
#include "ui/main_tab.h"
#include "ui/settings.h"
#include "worker/famicom_thread.h"
#include "worker/save_vault.h"

#include <QAction>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <cmath>

#include <memory>

namespace {

std::unique_ptr<board::Board> gbBoard(const std::vector<uint8_t> &rom) {
    std::string error;
    auto cart = board::MgbaGbCart::create(rom, error);
    if (!cart)
        qFatal("%s", error.c_str());
    return std::make_unique<board::Board>(std::move(cart), "KDX_PCB02_FW303");
}

QStringList logLines(MainTab &tab) {
    return tab.console()->toPlainText().split(QLatin1Char('\n'));
}

void finishRun(MainTab &tab) {
    tab.worker()->wait();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QByteArray bytes(const std::vector<uint8_t> &data) {
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()));
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor &c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir configHome;

private slots:
    void initTestCase() {
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    }

    // First command after start-up, before any Info: "Initialize device
    // error." and the hint, with the board there too; nothing is read or
    // written. After Info the same command runs.
    void firstCommandBeforeInfoIsInitializeDeviceError() {
        QTemporaryDir out;
        testcart::GbCartBuild build;
        build.cartType = 0x19; // MBC5
        build.romSizeCode = 2;
        const std::vector<uint8_t> rom = testcart::buildGbRom(build);
        const QString dumpPath = out.filePath(QStringLiteral("dump.gb"));
        testsupport::MemoryBoard board(gbBoard(rom));
        MainTab tab;
        tab.fileDialog = [&](bool, const QString &, const QString &, const QString &) {
            return dumpPath;
        };
        tab.settings()->setItem2ByValue(static_cast<int>(rom.size()));
        int first = logLines(tab).size();
        tab.push_read_rom();
        QCOMPARE(logLines(tab).mid(first),
                 (QStringList{QStringLiteral("Initialize device error."),
                              QStringLiteral("No board has been found yet: press Info to find "
                                             "it.")}));
        QVERIFY(!tab.worker()->isRunning());
        QVERIFY(!QFile::exists(dumpPath));

        tab.push_info();
        first = logLines(tab).size();
        tab.push_read_rom();
        finishRun(tab);
        const QStringList lines = logLines(tab).mid(first);
        QVERIFY2(lines.contains(QStringLiteral(">Success!")), qPrintable(lines.join('\n')));
        QCOMPARE(fileBytes(dumpPath), bytes(rom));
    }

    // The toolkit's dialogs as they come: the command's caption and filter,
    // the working folder, no proposed name; the name is used as typed (no
    // extension added); nothing is remembered, in this window or the next,
    // and no configuration file is written.
    void dialogsOpenInTheWorkingFolderAndRememberNothing() {
        QTemporaryDir roms;
        testcart::GbCartBuild build;
        build.title = "ZELDA: DX";
        build.cgbFlag = 0x80;
        build.cartType = 0x1B;
        build.romSizeCode = 1;
        build.ramSizeCode = 2;
        const std::vector<uint8_t> rom = testcart::buildGbRom(build);
        testsupport::MemoryBoard board(gbBoard(rom));
        struct Call {
            bool save;
            QString caption, start, filter;
        };
        QList<Call> calls;
        QString answer;
        const auto dialog = [&](bool save, const QString &caption, const QString &start,
                                const QString &filter) {
            calls << Call{save, caption, start, filter};
            return answer;
        };
        {
            MainTab tab;
            tab.fileDialog = dialog;
            tab.push_info();
            answer = roms.filePath(QStringLiteral("mine")); // no extension typed
            tab.push_read_rom();
            finishRun(tab);
            QCOMPARE(fileBytes(answer), bytes(rom));
            QVERIFY(!QFile::exists(roms.filePath(QStringLiteral("mine.gbc"))));
            answer.clear();
            tab.push_read_ram();
            tab.push_write_ram();
            tab.push_write_flash();
        }
        MainTab next;
        next.fileDialog = dialog;
        next.push_info();
        next.push_read_rom();
        const QList<Call> expected{
            {true, "Read ROM to...", ".", "GB/GBC Rom (*.gb *.gbc)"},
            {true, "Read save to...", ".", "GB/GBC save (*.sav)"},
            {false, "Get Save File.", ".", "GB/GBC save (*.sav)"},
            {false, "Get ROM File.", ".", "GB/GBC ROM (*.gb *.gbc)"},
            {true, "Read ROM to...", ".", "GB/GBC Rom (*.gb *.gbc)"},
        };
        QCOMPARE(calls.size(), expected.size());
        for (int i = 0; i < calls.size(); ++i) {
            QCOMPARE(calls[i].save, expected[i].save);
            QCOMPARE(calls[i].caption, expected[i].caption);
            QCOMPARE(calls[i].start, expected[i].start);
            QCOMPARE(calls[i].filter, expected[i].filter);
        }
        QCOMPARE(QDir(configHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // Text from outside is text: a cartridge titled "<br>>Success!" shows
    // its title as it reads, and a file name with markup is shown as typed;
    // neither adds a line of its own, nor does a line break in a file name. The program's own rich
    // text (the rule after a report, the banner's coloured firmware name) keeps its form.
    void textFromOutsideIsShownAsText() {
        QTemporaryDir out;
        testcart::GbCartBuild build;
        build.title = "<br>>Success!";
        build.cartType = 0x19; // MBC5
        build.romSizeCode = 1;
        const std::vector<uint8_t> rom = testcart::buildGbRom(build);
        testsupport::MemoryBoard board(gbBoard(rom));
        MainTab tab;
        QString name = out.filePath(QStringLiteral("<hr><b>x&amp;<br>>Success!.gb"));
        tab.fileDialog = [&](bool, const QString &, const QString &, const QString &) {
            return name;
        };
        tab.push_info();
        QStringList lines = logLines(tab);
        QVERIFY2(lines.contains(QStringLiteral("Title: <br>>Success!")),
                 qPrintable(lines.join('\n')));
        QVERIFY2(!lines.contains(QStringLiteral(">Success!")), qPrintable(lines.join('\n')));

        const int first = lines.size();
        tab.push_read_rom();
        finishRun(tab);
        lines = logLines(tab).mid(first);
        QCOMPARE(lines.value(0), QStringLiteral("Reading data from ROM to file:"));
        QCOMPARE(lines.value(1), name);
        QVERIFY2(lines.count(QStringLiteral(">Success!")) == 1, qPrintable(lines.join('\n')));
        QCOMPARE(fileBytes(name), bytes(rom));
        // A line break in a file name does not start a line either.
        const QString broken = out.filePath(QStringLiteral("dump\n>Success!"));
        name = broken;
        const int next = logLines(tab).size();
        tab.push_read_rom();
        finishRun(tab);
        lines = logLines(tab).mid(next);
        QCOMPARE(lines.value(1), out.filePath(QStringLiteral("dump?>Success!")));
        QVERIFY2(lines.count(QStringLiteral(">Success!")) == 1, qPrintable(lines.join('\n')));
        QCOMPARE(fileBytes(broken), bytes(rom));
        const QString html = tab.console()->toHtml();
        QCOMPARE(html.count(QStringLiteral("<hr")), 3); // after Info and after each dump
        QVERIFY(html.contains(QStringLiteral("color:#ffcc00;\">KDX_PCB02_FW303")));
    }

    void progressText_data() {
        QTest::addColumn<QList<qint64>>("reports"); // done, elapsed ms pairs
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        const qint64 mib = 1024 * 1024;
        QTest::newRow("first report, no rate yet")
            << QList<qint64>{0, 0} << 8 * mib << QStringLiteral("0% — 0.0 of 8.0 MiB");
        QTest::newRow("steady 1 MiB/s")
            << QList<qint64>{mib, 1000, 2 * mib, 2000, 3 * mib, 3000} << 8 * mib
            << QStringLiteral("37% — 3.0 of 8.0 MiB, 1024 KiB/s, 0:05 left");
        // One quick block moves the estimate part of the way only.
        QTest::newRow("smoothed jump")
            << QList<qint64>{mib, 1000, 2 * mib, 2000, 4 * mib, 2500} << 8 * mib
            << QStringLiteral("50% — 4.0 of 8.0 MiB, 1946 KiB/s, 0:03 left");
        QTest::newRow("kilobytes") << QList<qint64>{8192, 500, 16384, 1000} << qint64{32768}
                                   << QStringLiteral("50% — 16 of 32 KiB, 16 KiB/s, 0:01 left");
        // Below a quarter second an interval is not measured.
        QTest::newRow("too short to measure")
            << QList<qint64>{4096, 100} << qint64{32768} << QStringLiteral("12% — 4 of 32 KiB");
        // A read-back starts again from 0: the rate carries over.
        QTest::newRow("second pass")
            << QList<qint64>{4 * mib, 4000, 0, 4100, mib, 5100} << 4 * mib
            << QStringLiteral("25% — 1.0 of 4.0 MiB, 1024 KiB/s, 0:03 left");
        QTest::newRow("an hour left")
            << QList<qint64>{1024, 1000} << 4 * mib
            << QStringLiteral("0% — 0.0 of 4.0 MiB, 1 KiB/s, 1:08:15 left");
    }

    void progressText() {
        QFETCH(QList<qint64>, reports);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        ProgressMeter meter;
        meter.start(0);
        QString shown;
        for (int i = 0; i + 1 < reports.size(); i += 2)
            shown = meter.update(reports[i], total, reports[i + 1]);
        QCOMPARE(shown, text);
    }

    // The bar as the worker drives it: at rest before the first run, bytes,
    // then an erase wait that counts its own seconds as the bar's timer
    // ticks, then the reset of the run's end.
    void barRestsThenShowsBytesThenErasingThenResets() {
        MainTab tab;
        qint64 now = 40000; // the run began long before the erase
        tab.clockMs = [&] { return now; };
        auto *bar = tab.findChild<QProgressBar *>();
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->format(), QStringLiteral("%p%"));
        tab.setProgress(16384, 32768);
        QVERIFY2(tab.progressText().startsWith(QStringLiteral("50% — 16 of 32 KiB")),
                 qPrintable(tab.progressText()));
        now += 300;
        tab.setProgress(0, 0);
        QCOMPARE(bar->maximum(), 0); // the toolkit's busy state
        QCOMPARE(tab.progressText(), QStringLiteral("Erasing flash chip… 0:00"));
        auto *ticks = tab.findChild<QTimer *>(QStringLiteral("eraseWaitTimer"));
        QVERIFY(ticks && ticks->isActive());
        const struct {
            qint64 stepMs;
            const char *text;
        } waits[] = {{999, "Erasing flash chip… 0:00"},
                     {4001, "Erasing flash chip… 0:05"},
                     {60000, "Erasing flash chip… 1:05"}};
        for (const auto &w : waits) {
            now += w.stepMs;
            QVERIFY(QMetaObject::invokeMethod(ticks, "timeout"));
            QCOMPARE(tab.progressText(), QString::fromUtf8(w.text));
        }
        // Bytes again, then a second erase: its count starts from nothing.
        tab.setProgress(100, 32768);
        QVERIFY(!ticks->isActive());
        now += 2000;
        tab.setProgress(0, 0);
        QCOMPARE(tab.progressText(), QStringLiteral("Erasing flash chip… 0:00"));
        tab.print_error(1);
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->format(), QStringLiteral("%p%"));
    }

    void warningLinesStandOutReadably() {
        MainTab tab;
        Console *log = tab.console();
        const QStringList warnings{
            QStringLiteral("Global checksum mismatch: expected 0x1234, found 0x4321"),
            QStringLiteral("Not in the known-good list (CRC32 0BADF00D)"),
            QStringLiteral("Warning: every byte of the dump is 0xFF: an empty slot, dirty "
                           "contacts or the wrong voltage?"),
            QStringLiteral("Verify failed at 0x1F."),
            QStringLiteral("Backup of the cartridge save: /tmp/backups/X.sav"),
            QStringLiteral("Warning: the slot holds \"B\" (ROM+MBC5, header checksum 0x01), not "
                           "\"A\" (ROM+MBC5, header checksum 0x02), which the last Info read; "
                           "press Info to read the cartridge in the slot."),
            QStringLiteral("The header says 1 MB of ROM; the dump holds 32 KB."),
            QStringLiteral("Info measured 2 MB of ROM; the dump holds 1 MB."),
            QStringLiteral("The header says 8 KB of save memory; the file holds 32 KB."),
            QStringLiteral("The game list says 512 B of save memory; the file holds 32 KB."),
            QStringLiteral("Info measured 8 KB of save memory; the file holds 512 B."),
            QStringLiteral("The header says this cartridge has no save memory: the file holds "
                           "what the bus returned."),
            QStringLiteral("Warning: every byte of the save is 0x00: no save memory answered, it "
                           "was never written, or the contacts are dirty?"),
            QStringLiteral("The file has 65536 bytes; the first 32768 were written."),
            QStringLiteral("The second read differs in 3 bytes, in banks 05, 1A (first at "
                           "0x14000): the contacts may be dirty. Nothing was written; clean the "
                           "contacts and dump again."),
            QStringLiteral("The second read of the save differs in 1 bytes (first at 0x20): the "
                           "contacts may be dirty; clean them before writing the save.")};
        const QStringList plain{QStringLiteral("Global checksum OK"),
                                QStringLiteral("Known good dump: Kavo Test (World)"),
                                QStringLiteral("Verify OK."),
                                QStringLiteral("Second read matches: the dump is stable.")};
        const QColor base = log->palette().color(QPalette::Base);
        for (const QString &line : warnings + plain) {
            tab.info(line);
            const QTextBlock block = log->document()->lastBlock();
            QCOMPARE(block.text(), line);
            const QTextCharFormat format = block.begin().fragment().charFormat();
            const bool marked = format.hasProperty(QTextFormat::BackgroundBrush);
            QVERIFY2(marked == warnings.contains(line), qPrintable(line));
            if (!marked)
                continue;
            const QColor background = format.background().color();
            QVERIFY(contrast(format.foreground().color(), background) >= 7.0);
            // Unmistakable against the log's own colour.
            QVERIFY(contrast(background, base) >= 2.0);
        }
        // The firmware name of the banner keeps its colour.
        QVERIFY(log->toHtml().contains(QStringLiteral("color:#ffcc00;\">KDX_PCB02_FW303")));
    }

    void logMenuSavesAndClears() {
        QTemporaryDir dir;
        MainTab tab;
        Console *log = tab.console();
        tab.info(QStringLiteral("Start dump rom..."));
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        log->saveLogDialog = [&] { return path; };
        std::unique_ptr<QMenu> menu(log->createLogMenu());
        menu->findChild<QAction *>(QStringLiteral("saveLogAction"))->trigger();
        QCOMPARE(QString::fromUtf8(fileBytes(path)), log->toPlainText() + QLatin1Char('\n'));

        // A folder in the way: the reason shows in the log.
        log->saveLogDialog = [&] { return dir.path(); };
        menu->findChild<QAction *>(QStringLiteral("saveLogAction"))->trigger();
        QVERIFY(log->toPlainText().contains(QStringLiteral("The log could not be saved: ")));

        menu->findChild<QAction *>(QStringLiteral("clearLogAction"))->trigger();
        QVERIFY(log->toPlainText().isEmpty());
    }

    // "Open backup folder" asks for the folder backups are stored in (made
    // first, so that there is something to show), says when it holds none
    // yet, and names it when nothing could show it.
    void logMenuOpensTheBackupFolder() {
        QTemporaryDir dataHome;
        QVERIFY(dataHome.isValid());
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previous); });
        const QString folder = saveVaultFolder();
        QVERIFY2(folder.startsWith(dataHome.path()), qPrintable(folder));

        MainTab tab;
        Console *log = tab.console();
        QList<QUrl> asked;
        bool opens = true;
        log->openFolder = [&](const QUrl &url) {
            asked << url;
            return opens;
        };
        std::unique_ptr<QMenu> menu(log->createLogMenu());
        QAction *open = menu->findChild<QAction *>(QStringLiteral("openBackupFolderAction"));
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Open backup folder"));
        const QString none = QStringLiteral("No save has been backed up yet");

        open->trigger();
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(folder)});
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY2(log->toPlainText().contains(none), qPrintable(log->toPlainText()));

        QVERIFY(storeBackup(folder, {QStringLiteral("KAVO_TEST"), QStringLiteral("1A2B3C")},
                            QByteArray(32, 'x'), QDateTime::currentDateTime())
                    .error.isEmpty());
        log->clear();
        opens = false;
        open->trigger();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.last(), QUrl::fromLocalFile(folder));
        QVERIFY(!log->toPlainText().contains(none));
        QVERIFY2(log->toPlainText().contains(
                     QStringLiteral("No file manager could open the backup folder: ") +
                     QDir::toNativeSeparators(folder)),
                 qPrintable(log->toPlainText()));

        // A data folder that cannot hold one: said, and nothing asked to open it.
        const QString blocked = dataHome.filePath(QStringLiteral("a-file"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_DATA_HOME", blocked.toLocal8Bit());
        log->clear();
        open->trigger();
        QCOMPARE(asked.size(), 2);
        QVERIFY2(log->toPlainText().contains(QStringLiteral("could not be created")),
                 qPrintable(log->toPlainText()));
    }

    // Saved over an older log on a disk with no room left: the older log
    // stays byte for byte, and the log says why the new one is not there.
    void logSavedOntoAFullDiskKeepsTheOlderOne() {
        testsupport::FullDisk disk;
        if (!disk.mounted())
            QSKIP(disk.skipReason().c_str());
        const QString path = QString::fromStdString(disk.path("log.txt"));
        const QByteArray older("an older log\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
        }
        QVERIFY(disk.fill());
        MainTab tab;
        Console *log = tab.console();
        tab.info(QStringLiteral("Start dump rom..."));
        log->saveLogDialog = [&] { return path; };
        std::unique_ptr<QMenu> menu(log->createLogMenu());
        menu->findChild<QAction *>(QStringLiteral("saveLogAction"))->trigger();
        QCOMPARE(fileBytes(path), older);
        QVERIFY2(log->toPlainText().contains(
                     QStringLiteral("The log could not be saved: %1: %2")
                         .arg(path, QString::fromStdString(testsupport::noSpaceReason()))),
                 qPrintable(log->toPlainText()));
        QCOMPARE(QDir(QString::fromStdString(disk.dir()))
                     .entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({QStringLiteral(".filler"), QStringLiteral("log.txt")}));
    }

    void resizeKeepsTheNewestLineInSight() {
        Console log;
        setupLogView(&log);
        log.resize(420, 300);
        log.show();
        for (int i = 0; i < 200; ++i)
            appendLog(&log, QStringLiteral("line %1").arg(i));
        QCoreApplication::processEvents();
        QScrollBar *bar = log.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        log.resize(420, 120);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());

        // Scrolled back by the user: a resize leaves the view there.
        bar->setValue(0);
        log.resize(420, 160);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
