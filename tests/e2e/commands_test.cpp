// The main tab's commands through its widgets (offscreen), against the
// emulated board: what each button asks, what it hands the worker, what it
// logs, and the run it starts. Every test is its own process, so "before any
// Info" really is the program's first command.
#include "app/tab_dialog.h"
#include "board_mount.h"
#include "cart_builder.h"
#include "data_home.h"
#include "e2e_support.h"
#include "ui/console.h"
#include "ui/main_tab.h"
#include "ui/settings.h"
#include "worker/famicom_thread.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace testcart;
using e2e::TempDir;

namespace {

struct DialogCall {
    bool save;
    QString caption;
    QString startPath;
    QString filter;
};

// Answers every file dialog with `answer` and remembers what was asked.
struct FakeDialog {
    QString answer;
    std::vector<DialogCall> calls;

    void install(MainTab &tab) {
        tab.fileDialog = [this](bool save, const QString &caption, const QString &startPath,
                                const QString &filter) {
            calls.push_back({save, caption, startPath, filter});
            return answer;
        };
    }
};

QStringList logLines(MainTab &tab) {
    return tab.console()->toPlainText().split(QLatin1Char('\n'));
}

bool idle(MainTab &tab) {
    return tab.findChild<QPushButton *>(QStringLiteral("dumpButton"))->isEnabled() &&
           !tab.worker()->isRunning();
}

// Lets the run end and its queued signals reach the tab.
void finishRun(MainTab &tab) {
    tab.worker()->wait();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The lines of the log from `first` on, for order checks.
QStringList tail(MainTab &tab, int first) {
    return logLines(tab).mid(first);
}

std::string dump(const QStringList &lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

const QString kNoBoardYet = QStringLiteral("No board has been found yet: press Info to find it.");

// What the program left in the user's configuration folder (a temporary one
// for this test program, see main): nothing, ever.
QStringList configurationFiles() {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    QStringList found;
    QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

TEST(Commands, BeforeAnyInfoEveryCommandStopsAtInitializeDeviceError) {
    TempDir tmp;
    MainTab tab;
    FakeDialog dialog;
    dialog.answer = QString::fromStdString(tmp.path("out.bin"));
    dialog.install(tab);

    // No discovery has found a board, so the mode entry cannot send; a
    // cancelled dialog does not spare the message either.
    const int before = static_cast<int>(logLines(tab).size());
    tab.push_read_rom();
    tab.push_read_ram();
    tab.push_write_ram();
    tab.push_write_flash();
    dialog.answer.clear();
    tab.push_read_rom();
    const QStringList added = tail(tab, before);
    QStringList expected;
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral("Initialize device error.") << kNoBoardYet;
    EXPECT_EQ(added, expected) << dump(added);
    EXPECT_TRUE(idle(tab));
}

// First command after start-up, before any Info: "Initialize device error.",
// with a board attached too. The command does not look for the board, sends
// it nothing, creates no file and no configuration file; after Info the same
// command runs.
TEST(Commands, DumpBeforeInfoOnABoardStopsAtInitializeDeviceError) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x1B; // MBC5 + RAM + battery
    build.romSizeCode = 2;
    build.ramSizeCode = 3;
    const std::vector<uint8_t> rom = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), rom));
    BoardMount board({"--gb", tmp.path("cart.gb"), "--log", tmp.path("board.log")});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.settings()->setItem2ByValue(static_cast<int>(rom.size()));

    dialog.answer = QString::fromStdString(tmp.path("dump.gb"));
    const int first = static_cast<int>(logLines(tab).size());
    tab.push_read_rom();
    const QStringList lines = tail(tab, first);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Initialize device error."), kNoBoardYet}))
        << dump(lines);
    EXPECT_TRUE(idle(tab));
    EXPECT_FALSE(e2e::fileExists(tmp.path("dump.gb")));
    const std::vector<uint8_t> log = readFile(tmp.path("board.log"));
    EXPECT_EQ(std::string(log.begin(), log.end()).find("frame"), std::string::npos)
        << std::string(log.begin(), log.end());
    EXPECT_EQ(configurationFiles(), QStringList{});

    tab.push_info();
    tab.push_read_rom();
    finishRun(tab);
    EXPECT_EQ(readFile(tmp.path("dump.gb")), rom);
    EXPECT_EQ(configurationFiles(), QStringList{});
}

// Info then Dump from the window send the frames they always sent, and
// then, as no list knows the cartridge, the dump's frames once more for its
// second read: the expected log (consecutive equal frames counted) is kept
// beside this test, so a change to the preparation or the run that adds,
// drops or reorders a frame shows here.
TEST(Commands, InfoThenGbDumpSendTheFramesTheyAlwaysSent) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x1B; // MBC5 + RAM + battery
    build.romSizeCode = 2;
    build.ramSizeCode = 3;
    const std::vector<uint8_t> rom = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), rom));
    BoardMount board({"--gb", tmp.path("cart.gb"), "--log", tmp.path("board.log")});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.push_info();
    dialog.answer = QString::fromStdString(tmp.path("dump.gb"));
    tab.push_read_rom();
    finishRun(tab);
    ASSERT_EQ(readFile(tmp.path("dump.gb")), rom);
    ASSERT_EQ(board.unmount(), "");

    const std::vector<uint8_t> log = readFile(tmp.path("board.log"));
    std::istringstream frames(std::string(log.begin(), log.end()));
    std::ostringstream counted;
    std::string last;
    int repeats = 0;
    const auto flush = [&] {
        if (repeats > 0)
            counted << repeats << " x " << last << '\n';
    };
    for (std::string line; std::getline(frames, line);) {
        if (line == last) {
            ++repeats;
            continue;
        }
        flush();
        last = line;
        repeats = 1;
    }
    flush();
    const std::vector<uint8_t> expected =
        readFile(std::string(KAVO_E2E_SOURCE_DIR) + "/window_info_gb_dump.frames");
    EXPECT_EQ(counted.str(), std::string(expected.begin(), expected.end()));
    // What the run sent, in the working folder, for a look with diff.
    if (counted.str() != std::string(expected.begin(), expected.end())) {
        const std::string actual = counted.str();
        writeFile("window_info_gb_dump.frames.actual",
                  std::vector<uint8_t>(actual.begin(), actual.end()));
    }
}

// Whether the log shows text as a line of its own on the warning colour.
bool highlighted(MainTab &tab, const QString &text) {
    for (QTextBlock block = tab.console()->document()->begin(); block.isValid();
         block = block.next()) {
        if (block.text() != text)
            continue;
        const QTextCharFormat format = block.begin().fragment().charFormat();
        return format.background().color() == QColor(static_cast<QRgb>(kWarningBackground));
    }
    return false;
}

// Info on cartridge A, then B in the slot: Write RAM and FLASH stop before
// they send a write and name both; Dump goes on with the same line and dumps
// B.
TEST(Commands, ACartridgeSwappedSinceInfoIsNamedAndItsSaveIsNotWritten) {
    TempDir tmp;
    GbCartBuild shape;
    shape.cartType = 0x1B; // MBC5 + RAM + battery
    shape.romSizeCode = 2;
    shape.ramSizeCode = 3;
    shape.title = "GAME A";
    ASSERT_TRUE(writeFile(tmp.path("a.gb"), buildGbRom(shape)));
    shape.title = "GAME B";
    shape.seed = 1;
    const std::vector<uint8_t> romB = buildGbRom(shape);
    ASSERT_TRUE(writeFile(tmp.path("b.gb"), romB));
    const std::vector<uint8_t> saveB = buildSaveImage(32768, 6);
    ASSERT_TRUE(writeFile(tmp.path("b.sav"), saveB));
    ASSERT_TRUE(writeFile(tmp.path("in.sav"), buildSaveImage(32768, 9)));

    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    // B goes in while the board stays plugged in: the same disk, the same
    // volume, as a user's hand swaps cartridges.
    BoardMount board({"--gb", tmp.path("a.gb"), "--next-gb", tmp.path("b.gb"), "--next-save",
                      tmp.path("b.sav"), "--log", tmp.path("board.log")});
    board.setDrivesEnv();
    tab.push_info();
    ASSERT_EQ(tab.lastInfo().gb.title, QStringLiteral("GAME A"));
    board.swapCartridge();
    const auto hexByte = [](uint8_t value) {
        return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    };
    const QString line =
        QStringLiteral("Warning: the slot holds \"GAME B\" (ROM+MBC5+RAM+BATT, header checksum "
                       "0x%1), not \"GAME A\" (ROM+MBC5+RAM+BATT, header checksum 0x%2), which "
                       "the last Info read; press Info to read the cartridge in the slot.")
            .arg(hexByte(gbHeaderChecksum(romB)), hexByte(tab.lastInfo().gb.headerChecksum));

    dialog.answer = QString::fromStdString(tmp.path("in.sav"));
    int first = static_cast<int>(logLines(tab).size());
    tab.push_write_ram();
    QStringList lines = tail(tab, first);
    EXPECT_EQ(lines.mid(0, 2), (QStringList{line, "Nothing was written to the cartridge."}))
        << dump(lines);
    EXPECT_TRUE(highlighted(tab, line));
    EXPECT_TRUE(idle(tab));
    EXPECT_EQ(e2e::newestBackup(QStringLiteral("GAME B")), std::vector<uint8_t>{});
    // FLASH over a cartridge that had a header stops the same way, before
    // the flash chip is even asked.
    dialog.answer = QString::fromStdString(tmp.path("a.gb"));
    first = static_cast<int>(logLines(tab).size());
    tab.push_write_flash();
    lines = tail(tab, first);
    EXPECT_EQ(lines.mid(0, 2), (QStringList{line, "Nothing was written to the cartridge."}))
        << dump(lines);
    EXPECT_TRUE(idle(tab));

    dialog.answer = QString::fromStdString(tmp.path("dump.gb"));
    first = static_cast<int>(logLines(tab).size());
    tab.push_read_rom();
    finishRun(tab);
    lines = tail(tab, first);
    EXPECT_EQ(lines.value(0), line) << dump(lines);
    EXPECT_EQ(lines.value(1), QStringLiteral("Reading data from ROM to file:")) << dump(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral(">Success!"))) << dump(lines);
    EXPECT_EQ(readFile(tmp.path("dump.gb")), romB);
    ASSERT_EQ(board.unmount(), "");
    EXPECT_EQ(readFile(tmp.path("b.sav")), saveB);
    // Not one save write frame reached the board once B was in.
    const std::vector<uint8_t> log = readFile(tmp.path("board.log"));
    const std::string text(log.begin(), log.end());
    const size_t swapped = text.find("cartridge swapped: ");
    ASSERT_NE(swapped, std::string::npos) << text;
    std::istringstream frames(text.substr(swapped));
    for (std::string frame; std::getline(frames, frame);) {
        EXPECT_EQ(frame.find("CmdGbRamWrite"), std::string::npos) << frame;
        EXPECT_EQ(frame.find("value=0x98"), std::string::npos) << frame;
    }
}

// Dump before Info is refused (no board known yet), whatever the cartridge;
// after Info, a ROM size changed by hand in the panel is named after the
// dump, on the warning colour.
TEST(Commands, AfterInfoADumpOfAnotherSizeThanTheHeaderSaysIsNamed) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x19; // MBC5
    build.romSizeCode = 5; // 1 MiB
    const std::vector<uint8_t> rom = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), rom));
    BoardMount board({"--gb", tmp.path("cart.gb")});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    dialog.answer = QString::fromStdString(tmp.path("dump.gb"));

    int first = static_cast<int>(logLines(tab).size());
    tab.push_read_rom();
    EXPECT_EQ(tail(tab, first),
              (QStringList{QStringLiteral("Initialize device error."), kNoBoardYet}))
        << dump(tail(tab, first));
    EXPECT_FALSE(e2e::fileExists(tmp.path("dump.gb")));

    tab.push_info();
    ASSERT_EQ(tab.settings()->getGbRomSize(), static_cast<int>(rom.size()));
    tab.settings()->setItem2ByValue(32768);
    first = static_cast<int>(logLines(tab).size());
    tab.push_read_rom();
    finishRun(tab);
    const QStringList lines = tail(tab, first);
    const QString sizeLine = QStringLiteral("The header says 1 MB of ROM; the dump holds 32 KB.");
    EXPECT_TRUE(lines.contains(sizeLine)) << dump(lines);
    EXPECT_TRUE(highlighted(tab, sizeLine));
    EXPECT_TRUE(lines.contains(QStringLiteral(">Success!"))) << dump(lines);
    EXPECT_EQ(readFile(tmp.path("dump.gb")),
              std::vector<uint8_t>(rom.begin(), rom.begin() + 32768));
}

// Read RAM and Write RAM of an MBC3 + timer cartridge: the file is the RAM
// image, exactly its size; a longer file gives its first RAM-size bytes; and
// not one frame reaches the clock, whose registers the board keeps as they
// were.
TEST(Commands, SaveCommandsOfAClockCartridgeMoveTheRamAlone) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x10; // MBC3 + timer + RAM + battery
    build.romSizeCode = 1;
    build.ramSizeCode = 2; // 8 KiB
    constexpr size_t kRam = 8192;
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), buildGbRom(build)));
    const std::vector<uint8_t> ram = buildSaveImage(kRam, 3);
    // The board keeps its clock as the common 48-byte trailer after the RAM:
    // five registers as 32-bit words, the same five latched, the time.
    constexpr int64_t kStamped = 1600000000;
    std::vector<uint8_t> boardStart = ram;
    for (int copy = 0; copy < 2; ++copy)
        for (uint8_t reg : {7, 6, 5, 4, 0})
            boardStart.insert(boardStart.end(), {reg, 0, 0, 0});
    for (int i = 0; i < 8; ++i)
        boardStart.push_back(static_cast<uint8_t>(kStamped >> (8 * i)));
    ASSERT_TRUE(writeFile(tmp.path("board.sav"), boardStart));
    std::vector<uint8_t> longer = buildSaveImage(kRam, 4);
    const std::vector<uint8_t> written = longer;
    longer.resize(kRam + 48, 0x07);
    ASSERT_TRUE(writeFile(tmp.path("longer.sav"), longer));
    BoardMount board({"--gb", tmp.path("cart.gb"), "--save", tmp.path("board.sav"), "--clock-epoch",
                      std::to_string(kStamped + 500), "--log", tmp.path("board.log")});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.push_info(); // MBC3, 8 KiB
    ASSERT_EQ(tab.settings()->getGbRamSize(), static_cast<int>(kRam)) << dump(logLines(tab));

    dialog.answer = QString::fromStdString(tmp.path("read.sav"));
    tab.push_read_ram();
    finishRun(tab);
    EXPECT_EQ(readFile(tmp.path("read.sav")), ram);

    dialog.answer = QString::fromStdString(tmp.path("longer.sav"));
    const int first = static_cast<int>(logLines(tab).size());
    tab.push_write_ram();
    finishRun(tab);
    EXPECT_TRUE(tail(tab, first).contains(QStringLiteral(">Success!"))) << dump(tail(tab, first));
    EXPECT_FALSE(logLines(tab).join('\n').contains(QStringLiteral("Clock:")));
    ASSERT_EQ(board.unmount(), "");

    const std::vector<uint8_t> saved = readFile(tmp.path("board.sav"));
    ASSERT_EQ(saved.size(), kRam + 48);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), saved.begin())) << "the RAM";
    EXPECT_TRUE(std::equal(boardStart.begin() + kRam, boardStart.end(), saved.begin() + kRam))
        << "the clock";
    const std::vector<uint8_t> log = readFile(tmp.path("board.log"));
    std::istringstream frames(std::string(log.begin(), log.end()));
    for (std::string line; std::getline(frames, line);) {
        if (line.find("CmdGbBusWrite") == std::string::npos)
            continue;
        EXPECT_EQ(line.find("address=0x6000"), std::string::npos) << line;
        for (const char *reg : {"08", "09", "0A", "0B", "0C"})
            EXPECT_EQ(line.find(std::string("address=0x4000 value=0x") + reg), std::string::npos)
                << line;
    }
}

TEST(Commands, CancelledDialogStartsNothingAndLogsNothing) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x1B;
    build.romSizeCode = 2;
    build.ramSizeCode = 2;
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), buildGbRom(build)));
    BoardMount board({"--gb", tmp.path("cart.gb")});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog; // answers "": the user cancelled
    dialog.install(tab);
    tab.push_info();

    const QString before = tab.console()->toHtml();
    tab.push_read_rom();
    tab.push_read_ram();
    tab.push_write_ram();
    tab.push_write_flash();
    EXPECT_EQ(dialog.calls.size(), 4u);
    EXPECT_EQ(tab.console()->toHtml(), before);
    EXPECT_TRUE(idle(tab));
}

TEST(Commands, GbDumpAndSaveCommandsRunFromButtonToFile) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x1B; // MBC5 + RAM + battery
    build.romSizeCode = 4;
    build.ramSizeCode = 3;
    const std::vector<uint8_t> rom = buildGbRom(build);
    const std::vector<uint8_t> save = buildSaveImage(32768, 4);
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), rom));
    ASSERT_TRUE(writeFile(tmp.path("board.sav"), save));
    BoardMount board({"--gb", tmp.path("cart.gb"), "--save", tmp.path("board.sav")});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.push_info(); // finds the board and sets MBC5, 512 KiB, 32 KiB
    FamicomThread *worker = tab.worker();

    dialog.answer = QString::fromStdString(tmp.path("dump.gb"));
    int first = static_cast<int>(logLines(tab).size());
    tab.push_read_rom();
    ASSERT_EQ(dialog.calls.size(), 1u);
    EXPECT_TRUE(dialog.calls[0].save);
    EXPECT_EQ(dialog.calls[0].caption, QStringLiteral("Read ROM to..."));
    EXPECT_EQ(dialog.calls[0].filter, QStringLiteral("GB/GBC Rom (*.gb *.gbc)"));
    EXPECT_EQ(worker->operation, OpGbDumpRom);
    EXPECT_EQ(worker->romSize, static_cast<int>(rom.size()));
    EXPECT_EQ(worker->ramSize, 32768);
    EXPECT_TRUE(worker->scriptPath.endsWith(QStringLiteral("/mapper/gb_mbc5.nut")));
    EXPECT_FALSE(idle(tab));
    // The start line shows before anything the run says, the name on its own line.
    QStringList lines = tail(tab, first);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Reading data from ROM to file:"));
    EXPECT_EQ(lines[1], dialog.answer);
    finishRun(tab);
    EXPECT_TRUE(tail(tab, first).contains(QStringLiteral(">Success!"))) << dump(tail(tab, first));
    EXPECT_EQ(readFile(tmp.path("dump.gb")), rom);
    EXPECT_TRUE(idle(tab));

    dialog.answer = QString::fromStdString(tmp.path("save.sav"));
    first = static_cast<int>(logLines(tab).size());
    tab.push_read_ram();
    EXPECT_EQ(dialog.calls.back().caption, QStringLiteral("Read save to..."));
    EXPECT_EQ(dialog.calls.back().filter, QStringLiteral("GB/GBC save (*.sav)"));
    EXPECT_EQ(worker->operation, OpGbDumpSave);
    EXPECT_EQ(tail(tab, first).value(0), QStringLiteral("Reading data from save to file:"));
    finishRun(tab);
    EXPECT_EQ(readFile(tmp.path("save.sav")), save);

    const std::vector<uint8_t> written = buildSaveImage(32768, 8);
    ASSERT_TRUE(writeFile(tmp.path("in.sav"), written));
    dialog.answer = QString::fromStdString(tmp.path("in.sav"));
    first = static_cast<int>(logLines(tab).size());
    tab.push_write_ram();
    EXPECT_FALSE(dialog.calls.back().save);
    EXPECT_EQ(dialog.calls.back().caption, QStringLiteral("Get Save File."));
    EXPECT_EQ(worker->operation, OpGbWriteSave);
    EXPECT_EQ(tail(tab, first).value(0), QStringLiteral("Writing save to cartridge from file:"));
    // The save it replaces is kept, filed under the header's title.
    EXPECT_EQ(worker->cartridgeName, QStringLiteral("KAVO TEST"));
    finishRun(tab);
    EXPECT_TRUE(tail(tab, first).contains(QStringLiteral(">Success!"))) << dump(tail(tab, first));
    EXPECT_EQ(e2e::newestBackup(QStringLiteral("KAVO TEST")), save);
    EXPECT_EQ(board.unmount(), "");
    EXPECT_EQ(readFile(tmp.path("board.sav")), written);
}

// A flash write gives the cartridge another header: the next FLASH is not
// taken for a cartridge swapped since Info. (Held against the header Info
// read before the first write, the second stopped with "Nothing was written
// to the cartridge.")
TEST(Commands, AfterAFlashWriteTheNextIsNotTakenForASwap) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x19; // MBC5
    build.romSizeCode = 1;
    build.title = "OLD ROM";
    ASSERT_TRUE(writeFile(tmp.path("old.gb"), buildGbRom(build)));
    build.title = "FIRST";
    build.seed = 1;
    ASSERT_TRUE(writeFile(tmp.path("first.gb"), buildGbRom(build)));
    build.title = "SECOND";
    build.seed = 2;
    const std::vector<uint8_t> second = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("second.gb"), second));
    BoardMount board({"--gb-flash", "256K", "--flash-width", "8", "--rom", tmp.path("old.gb"),
                      "--erase-ms", "50"});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.worker()->clock = e2e::pacedWaitClock();
    tab.push_info();
    ASSERT_EQ(tab.lastInfo().gb.title, QStringLiteral("OLD ROM"));

    for (const char *file : {"first.gb", "second.gb"}) {
        SCOPED_TRACE(file);
        dialog.answer = QString::fromStdString(tmp.path(file));
        const int first = static_cast<int>(logLines(tab).size());
        tab.push_write_flash();
        finishRun(tab);
        const QStringList lines = tail(tab, first);
        EXPECT_TRUE(lines.contains(QStringLiteral(">Success!"))) << dump(lines);
        EXPECT_FALSE(lines.contains(QStringLiteral("Nothing was written to the cartridge.")))
            << dump(lines);
    }
    dialog.answer = QString::fromStdString(tmp.path("dump.gb"));
    tab.push_read_rom();
    finishRun(tab);
    EXPECT_EQ(readFile(tmp.path("dump.gb")), second);
    EXPECT_EQ(board.unmount(), "");
}

// The outcome of a run reaches the page before its thread has quite ended; a
// command pressed in that moment must still get a run of its own, and must not
// change the file of the run that is ending.
TEST(Commands, CommandPressedWhileTheLastRunWindsDownStillRuns) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x19; // MBC5
    build.romSizeCode = 5;
    const std::vector<uint8_t> rom = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), rom));
    BoardMount board({"--gb", tmp.path("cart.gb")});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.push_info();

    dialog.answer = QString::fromStdString(tmp.path("first.gb"));
    tab.push_read_rom();
    ASSERT_TRUE(tab.worker()->isRunning());
    tab.print_error(1); // stands in for the outcome arriving early
    dialog.answer = QString::fromStdString(tmp.path("second.gb"));
    tab.push_read_rom();
    finishRun(tab);
    EXPECT_EQ(readFile(tmp.path("first.gb")), rom);
    EXPECT_EQ(readFile(tmp.path("second.gb")), rom);
    EXPECT_TRUE(idle(tab));
}

TEST(Commands, GbaDumpUsesGbaSettingsAndGbaFlashIsRefusedAfterTheFileRead) {
    TempDir tmp;
    GbaCartBuild build;
    build.romSize = 4u << 20;
    const std::vector<uint8_t> rom = buildGbaRom(build);
    ASSERT_TRUE(writeFile(tmp.path("cart.gba"), rom));
    BoardMount board({"--gba", tmp.path("cart.gba"), "--save-type", "sram"});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.push_info();
    ASSERT_EQ(tab.settings()->getSysType(), 1) << dump(logLines(tab));
    // The settings say what the header cannot: 4 MiB, SRAM 32 KiB.
    tab.settings()->setItem1ByValue(4 << 20);
    FamicomThread *worker = tab.worker();

    dialog.answer = QString::fromStdString(tmp.path("dump.gba"));
    tab.push_read_rom();
    EXPECT_EQ(dialog.calls.back().filter, QStringLiteral("GBA Rom (*.gba)"));
    EXPECT_EQ(worker->operation, OpGbaDumpRom);
    EXPECT_EQ(worker->romSize, 4 << 20);
    EXPECT_EQ(worker->ramSize, tab.settings()->getGbaRamSize());
    EXPECT_EQ(worker->gbaRamType, tab.settings()->getGbaRamType());
    EXPECT_TRUE(worker->scriptPath.endsWith(QStringLiteral("/mapper/gba.nut")));
    finishRun(tab);
    EXPECT_EQ(readFile(tmp.path("dump.gba")), rom);

    worker->flash16Bit = 1; // from an earlier GB probe: GBA keeps it
    dialog.answer = QString::fromStdString(tmp.path("cart.gba"));
    const int first = static_cast<int>(logLines(tab).size());
    tab.push_write_flash();
    EXPECT_EQ(dialog.calls.back().caption, QStringLiteral("Get ROM File."));
    EXPECT_EQ(dialog.calls.back().filter, QStringLiteral("GBA ROM (*.gba)"));
    EXPECT_EQ(worker->operation, OpGbaFlashRom);
    EXPECT_EQ(worker->flash16Bit, 1);
    finishRun(tab);
    const QStringList lines = tail(tab, first);
    const QStringList expected{QStringLiteral("Writing rom to cartridge from file:"),
                               dialog.answer,
                               QStringLiteral("Read file :") + dialog.answer,
                               QStringLiteral("Read %1 Bytes").arg(rom.size()),
                               QStringLiteral("Unknow operate!"),
                               QStringLiteral(">Operation failure.")};
    EXPECT_EQ(lines.mid(0, expected.size()), expected) << dump(lines);
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("Flash chip is")));
}

// A save write whose data reach the cartridge damaged: after the engine's
// and the check's lines, one line says what happened and what the
// cartridge holds, naming the backup.
TEST(Commands, AFailedSaveWriteSaysWhatTheCartridgeHolds) {
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x1B;
    build.romSizeCode = 2;
    build.ramSizeCode = 3;
    const std::vector<uint8_t> save = buildSaveImage(32768, 4);
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), buildGbRom(build)));
    ASSERT_TRUE(writeFile(tmp.path("board.sav"), save));
    ASSERT_TRUE(writeFile(tmp.path("in.sav"), buildSaveImage(32768, 9)));
    // Within the last block, which every write reads back.
    BoardMount board(
        {"--gb", tmp.path("cart.gb"), "--save", tmp.path("board.sav"), "--corrupt-write", "30000"});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.push_info();
    dialog.answer = QString::fromStdString(tmp.path("in.sav"));
    const int first = static_cast<int>(logLines(tab).size());
    tab.push_write_ram();
    finishRun(tab);
    const QStringList lines = tail(tab, first);
    const int verify = static_cast<int>(lines.indexOf(QStringLiteral("Verify failed at 0x7530.")));
    ASSERT_GE(verify, 0) << dump(lines);
    EXPECT_EQ(lines.value(verify + 1).toStdString(),
              "The cartridge reads back other bytes than were written, from byte 30000 of "
              "32768. The cartridge's save may be partly erased or written; the save it held is "
              "in the backup " +
                  tab.worker()->backupPath.toStdString());
    // It stands out as the lines that ask the user to act do.
    EXPECT_TRUE(isWarningLine(lines.value(verify + 1)));
    EXPECT_TRUE(lines.mid(verify).contains(QStringLiteral(">Operation failure."))) << dump(lines);
    EXPECT_EQ(e2e::newestBackup(QStringLiteral("KAVO TEST")), save);
}

struct ClosingCase {
    const char *name;
    std::vector<std::string> board; // "DIR/" stands for the test's folder
    int operation;
    const char *script;
    const char *file; // in the test's folder
    int romSize;
    int ramSize;
    int gbaRamType;
    // What closing would leave; %1 is the backup.
    const char *leaves;
    bool endsOnCancel; // an erase that never ends
};

void PrintTo(const ClosingCase &c, std::ostream *os) {
    *os << c.name;
}

const ClosingCase kClosingCases[] = {
    {"gb_flash_erasing",
     {"--gb-flash", "1048576", "--flash-width", "8", "--erase-ms", "600000"},
     OpGbFlashRom,
     "gb_mbc5.nut",
     "new.gb",
     32768,
     0,
     0,
     "The flash chip is being erased: closing now leaves it partly erased.",
     true},
    {"gba_flash_save_erasing",
     {"--gba", "DIR/cart.gba", "--save-type", "flash64", "--save", "DIR/board.sav", "--erase-ms",
      "600000"},
     OpGbaWriteSave,
     "gba.nut",
     "in64.sav",
     0,
     65536,
     1,
     "The save's flash chip is being erased: closing now leaves it partly erased; the save it "
     "held is in the backup %1",
     true},
    {"gb_save_writing",
     {"--gb", "DIR/cart.gb", "--save", "DIR/board32.sav"},
     OpGbWriteSave,
     "gb_mbc5.nut",
     "in32.sav",
     0,
     32768,
     0,
     "The save is being written: it is finished before the window closes, and the cartridge "
     "then holds the new save; the save it held is in the backup %1",
     false},
};

class ClosingQuestion : public ::testing::TestWithParam<ClosingCase> {};

// Closing the window during an erase wait or a save write: the question
// says first what the cartridge will hold and where its save is kept.
TEST_P(ClosingQuestion, SaysWhatTheCartridgeWillHold) {
    const ClosingCase &c = GetParam();
    TempDir tmp;
    GbCartBuild gb;
    gb.cartType = 0x1B;
    gb.romSizeCode = 2;
    gb.ramSizeCode = 3;
    ASSERT_TRUE(writeFile(tmp.path("cart.gb"), buildGbRom(gb)));
    ASSERT_TRUE(writeFile(tmp.path("new.gb"), buildGbRom(gb)));
    ASSERT_TRUE(writeFile(tmp.path("cart.gba"), buildGbaRom(GbaCartBuild{})));
    ASSERT_TRUE(writeFile(tmp.path("board.sav"), buildSaveImage(65536, 1)));
    ASSERT_TRUE(writeFile(tmp.path("board32.sav"), buildSaveImage(32768, 1)));
    ASSERT_TRUE(writeFile(tmp.path("in64.sav"), buildSaveImage(65536, 2)));
    ASSERT_TRUE(writeFile(tmp.path("in32.sav"), buildSaveImage(32768, 2)));
    std::vector<std::string> args = c.board;
    for (std::string &arg : args) {
        if (arg.rfind("DIR/", 0) == 0)
            arg = tmp.path(arg.substr(4));
    }
    BoardMount board(args);
    board.setDrivesEnv();
    TabDialog window;
    MainTab &tab = *window.mainTab();
    FamicomThread *worker = tab.worker();
    e2e::prepare(*worker, c.operation, c.script, tmp.path(c.file), c.romSize, c.ramSize);
    worker->gbaRamType = c.gbaRamType;
    // Nothing written yet: the general question alone.
    EXPECT_TRUE(tab.whatClosingLeaves().isEmpty());
    worker->start();

    const QDeadlineTimer deadline(60000);
    QString expected;
    QString leaves;
    do {
        QCoreApplication::processEvents();
        QThread::msleep(10);
        expected = QString::fromUtf8(c.leaves);
        if (expected.contains(QStringLiteral("%1")))
            expected = QString::fromUtf8(c.leaves).arg(worker->runState().backupPath);
        leaves = tab.whatClosingLeaves();
    } while (leaves != expected && !deadline.hasExpired());
    EXPECT_EQ(leaves, expected);
    EXPECT_TRUE(window.closeQuestionText().startsWith(expected + QStringLiteral("\n\n")))
        << window.closeQuestionText().toStdString();
    if (c.endsOnCancel)
        worker->canceled();
    finishRun(tab);
}

INSTANTIATE_TEST_SUITE_P(Runs, ClosingQuestion, ::testing::ValuesIn(kClosingCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ProbeCase {
    const char *name;
    int width;
    uint32_t chipBytes;
    const char *sizeLine; // nullptr: no size line
};

// Test names show the case, not its bytes.
void PrintTo(const ProbeCase &c, std::ostream *os) {
    *os << c.name;
}

const ProbeCase kProbeCases[] = {
    {"word_wide_4m", 16, 4u << 20, "Flash chip size is :4096KB"},
    {"word_wide_512k_code_19", 16, 512u << 10, "Flash chip size is :512KB"},
    {"byte_wide", 8, 4u << 20, nullptr},
};

class FlashProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(FlashProbe, ReportsWidthAndSizeThenFlashes) {
    const ProbeCase &c = GetParam();
    TempDir tmp;
    GbCartBuild build;
    build.cartType = 0x19;
    build.romSizeCode = 3;
    const std::vector<uint8_t> image = buildGbRom(build);
    ASSERT_TRUE(writeFile(tmp.path("new.gb"), image));
    BoardMount board({"--gb-flash", std::to_string(c.chipBytes), "--flash-width",
                      std::to_string(c.width), "--erase-ms", "50", "--log", tmp.path("board.log")});
    board.setDrivesEnv();
    MainTab tab;
    FakeDialog dialog;
    dialog.install(tab);
    tab.push_info();
    tab.settings()->selectSysType(0); // GB/GBC, MBC5: the flash cartridge's banking
    FamicomThread *worker = tab.worker();
    worker->flash16Bit = c.width == 16 ? 0 : 1; // the probe must set it either way
    worker->clock = e2e::pacedWaitClock();

    dialog.answer = QString::fromStdString(tmp.path("new.gb"));
    const int first = static_cast<int>(logLines(tab).size());
    tab.push_write_flash();
    EXPECT_EQ(dialog.calls.back().filter, QStringLiteral("GB/GBC ROM (*.gb *.gbc)"));
    EXPECT_EQ(worker->operation, OpGbFlashRom);
    EXPECT_EQ(worker->flash16Bit, c.width == 16 ? 1 : 0);
    QStringList expected{c.width == 16 ? QStringLiteral("Flash chip is 16bit width")
                                       : QStringLiteral("Flash chip is 8bit width")};
    if (c.sizeLine)
        expected << QString::fromLatin1(c.sizeLine);
    expected << QStringLiteral("Writing rom to cartridge from file:") << dialog.answer;
    EXPECT_EQ(tail(tab, first).mid(0, expected.size()), expected) << dump(tail(tab, first));

    finishRun(tab);
    EXPECT_TRUE(tail(tab, first).contains(QStringLiteral(">Success!"))) << dump(tail(tab, first));
    // The chip is asked once, by the preparation: in its 16-bit layout, and
    // a chip that gave no answer there in its byte-wide layout for its size.
    // The run asks no more.
    const std::vector<uint8_t> log = readFile(tmp.path("board.log"));
    std::istringstream frames(std::string(log.begin(), log.end()));
    std::vector<std::string> queries;
    for (std::string line; std::getline(frames, line);) {
        const size_t at = line.find(" value=0x98 ");
        if (line.find("CmdGbBusWrite") != std::string::npos && at != std::string::npos)
            queries.push_back(line.substr(line.find("address="), at - line.find("address=")));
    }
    const std::vector<std::string> asked =
        c.width == 16 ? std::vector<std::string>{"address=0x00AA"}
                      : std::vector<std::string>{"address=0x00AA", "address=0x0055"};
    EXPECT_EQ(queries, asked);
    worker->operation = OpGbDumpRom;
    worker->fileName = QString::fromStdString(tmp.path("dump.gb"));
    worker->romSize = static_cast<int>(image.size());
    worker->start();
    finishRun(tab);
    EXPECT_EQ(readFile(tmp.path("dump.gb")), image);
}

INSTANTIATE_TEST_SUITE_P(Chips, FlashProbe, ::testing::ValuesIn(kProbeCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A configuration folder of this run, which must stay empty.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const testsupport::DataHome dataHome;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
