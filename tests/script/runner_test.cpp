#include "device/bus_access.h"
#include "device/device_link.h"
#include "script/runner.h"
#include "test_bench.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace testbench;

namespace {

// Every entry point prints its name and arguments, so the framing lines and
// what each entry received show in one list, and moves the size it is asked
// for in one call.
const char *const kEchoScript = R"(
function cpu_dump(h, a, b) { print("cpu_dump " + a + " " + b); cpu_read(h, 0, a); }
function save_dump(h, a, b) {
    print("save_dump " + a + " " + b);
    if ("ram_read" in getroottable()) ram_read(h, 0, a); else cpu_read(h, 0xA000, a);
}
function save_write(h, a, b) { print("save_write " + a + " " + b); ram_write(h, 0, a); }
function cpu_erase(h, a, b) { print("cpu_erase " + a + " " + b); }
function cpu_flash(h, a, b) { print("cpu_flash " + a + " " + b); rom_write(h, 0, a); }
)";

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(findDevice(0), 1);
        context.romSize = 0x8000;
        context.ramSize = 0x2000;
        context.flash16Bit = 1;
        // Blank chips and a buffer of the bytes they hold: what a write puts
        // there is what its read-back finds.
        board.setRomWindow(Bytes(0x10000, 0xFF));
        board.setReply(Bytes(0x2000, 0xFF));
        context.buffer.assign(0x8000, 0xFF);
        context.clock = clock.clock();
    }

    bool runWith(int operation, const std::string &source) {
        context.operation = operation;
        context.scriptPath = board.writeScript(source);
        // as every run starts
        context.transferred = 0;
        context.stopTaken = StopTaken::None;
        context.stopDeferred = false;
        context.writeBegun = false;
        context.scriptAbandoned = false;
        context.linesSinceTransfer = 0;
        if (operation > OpGbWriteSave) {
            EXPECT_NE(enterGbaMode(), 0);
        } else {
            EXPECT_NE(enterGbMode(), 0);
        }
        return runOperationScript(&context);
    }

    void setChipFirstByte(uint8_t first) {
        Bytes window(0x10000, 0xFF);
        window[0] = first;
        board.setRomWindow(window);
    }

    PlainBoard board;
    OperationContext context;
    ReportLog log{context};
    SteppedClock clock;
};

TEST_F(RunnerTest, EachOperationFramesItsEntryPoint) {
    struct Case {
        int operation;
        int gbaRamType;
        QStringList lines;
    };
    const Case cases[] = {
        {OpGbDumpRom, 0, {"Start dump rom...", "cpu_dump 32768 32768", "Dump rom finish."}},
        {OpGbaDumpRom, 0, {"Start dump rom...", "cpu_dump 32768 32768", "Dump rom finish."}},
        {OpGbDumpSave, 0, {"Start dump save...", "save_dump 8192 8192", "Dump save finish."}},
        {OpGbaDumpSave, 0, {"Start dump save...", "save_dump 8192 8192", "Dump save finish."}},
        // Every write ends by reading back through the dump entry.
        {OpGbWriteSave,
         0,
         {"Start write save...", "save_write 8192 8192", "Write save finish.",
          "save_dump 8192 8192"}},
        {OpGbaWriteSave,
         0,
         {"Start write save...", "save_write 8192 8192", "Write save finish.",
          "save_dump 8192 8192"}},
        {OpGbaWriteSave,
         2,
         {"Start write save...", "save_write 8192 8192", "Write save finish.",
          "save_dump 8192 8192"}},
        {OpGbaWriteSave,
         1,
         {"Start erase flash chip...", "Erase flash chip finish.", "Start write save...",
          "save_write 8192 8192", "Write save finish.", "save_dump 8192 8192"}},
        {OpGbFlashRom,
         0,
         {"Start erase flash chip...", "cpu_erase 32768 1", "Erase flash chip finish.",
          "Start flash ROM...", "cpu_flash 32768 32768", "Flash ROM finish.",
          "cpu_dump 32768 32768"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation * 10 + c.gbaRamType);
        log.clear();
        context.gbaRamType = c.gbaRamType;
        EXPECT_TRUE(runWith(c.operation, kEchoScript));
        EXPECT_EQ(log.lines(), c.lines);
    }
}

TEST_F(RunnerTest, EachOperationBindsOnlyItsNatives) {
    const std::string probe = R"(
        local names = ["cpu_read", "cpu_write", "ram_read", "ram_write", "ram_erase",
                       "rom_write", "rom_flash_cfg"];
        local found = "";
        foreach (n in names) if (n in getroottable()) found += n + " ";
        print(found);
    )";
    // Writes get the read native their read-back needs.
    const std::pair<int, QString> cases[] = {
        {OpGbDumpRom, "cpu_read cpu_write "},
        {OpGbDumpSave, "cpu_read cpu_write "},
        {OpGbFlashRom, "cpu_read cpu_write rom_write rom_flash_cfg "},
        {OpGbWriteSave, "cpu_read cpu_write ram_write "},
        {OpGbaDumpRom, "cpu_read "},
        {OpGbaDumpSave, "ram_read "},
        {OpGbaWriteSave, "ram_read ram_write ram_erase "},
    };
    context.gbaRamType = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        log.clear();
        runWith(c.first, probe + kEchoScript);
        ASSERT_FALSE(log.lines().isEmpty());
        EXPECT_EQ(log.lines().first(), c.second);
    }
}

TEST_F(RunnerTest, UnknownOperationsAreRefusedBeforeAnyScript) {
    for (int operation : {int(OpGbaFlashRom), 8, -1}) {
        SCOPED_TRACE(operation);
        log.clear();
        context.operation = operation;
        context.scriptPath = board.writeScript("print(\"loaded\");");
        EXPECT_FALSE(runOperationScript(&context));
        EXPECT_EQ(log.lines(), QStringList{"Unknow operate!"});
    }
}

TEST_F(RunnerTest, ScriptsThatDoNotLoadCallNoEntry) {
    EXPECT_FALSE(runWith(OpGbDumpRom, "function cpu_dump(h, a, b) {\n  local = 1;\n}\n"));
    QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().contains("line = (2)")) << lines.first().toStdString();
    EXPECT_EQ(lines.last(), "dump core script error\n");
    EXPECT_FALSE(lines.contains("Start dump rom..."));

    log.clear();
    context.scriptPath = board.path("missing.nut");
    EXPECT_FALSE(runOperationScript(&context));
    EXPECT_EQ(log.lines(), QStringList{"dump core script error\n"});

    log.clear();
    EXPECT_FALSE(runWith(OpGbDumpRom, std::string(kEchoScript) + "throw \"top level\";"));
    lines = log.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.join("").contains("top level"));
    EXPECT_EQ(lines.last(), "dump core script error\n");
    EXPECT_FALSE(lines.contains("cpu_dump 32768 32768"));
}

TEST_F(RunnerTest, FailingOrMissingEntryStillLogsItsFinishLine) {
    EXPECT_FALSE(runWith(OpGbDumpSave, "function cpu_dump(h, a, b) {}"));
    EXPECT_EQ(log.lines(), (QStringList{"Start dump save...", "Dump save finish."}));

    log.clear();
    EXPECT_FALSE(runWith(OpGbDumpRom, "function cpu_dump(h, a, b) { cpu_read(h, 0); }"));
    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), "Start dump rom...");
    EXPECT_TRUE(lines.join("").contains("argument number error"));
    EXPECT_EQ(lines.last(), "Dump rom finish.");
}

// A refused or missing erase does not stop the write: the wait still polls,
// and a chip that reads erased (blank already) is programmed.
TEST_F(RunnerTest, RefusedOrMissingEraseStillWaitsAndFlashes) {
    const std::string flashing =
        "function cpu_flash(h, a, b) { print(\"flashing\"); rom_write(h, 0, a); }\n"
        "function cpu_dump(h, a, b) { cpu_read(h, 0, a); }";
    const std::string refusing = "function cpu_erase(h, a, b) { throw \"erase refused\"; }\n";
    for (const std::string &source : {refusing + flashing, flashing}) {
        SCOPED_TRACE(source);
        log.clear();
        const int sleepsBefore = clock.sleeps();
        EXPECT_TRUE(runWith(OpGbFlashRom, source));
        const QStringList lines = log.lines();
        EXPECT_EQ(lines.first(), "Start erase flash chip...");
        EXPECT_FALSE(lines.contains("Erase flash chip failed."));
        EXPECT_TRUE(lines.contains("Erase flash chip finish."));
        EXPECT_TRUE(lines.contains("flashing"));
        EXPECT_EQ(clock.sleeps() - sleepsBefore, 1);
    }

    // A chip that does not read erased holds the write until Cancel.
    log.clear();
    setChipFirstByte(0x00);
    bool cancelled = false;
    context.cancelRequested = [&cancelled] { return cancelled; };
    clock.onSleep = [&cancelled](int sleeps) { cancelled = sleeps == 45; };
    EXPECT_FALSE(runWith(OpGbFlashRom, refusing + flashing));
    EXPECT_EQ(clock.sleeps(), 45);
    EXPECT_FALSE(log.lines().contains("flashing"));
    EXPECT_EQ(log.lines().last(),
              "The chip still does not read erased after 30 s. Cancel ends the wait.");

    // The GBA save chip's erase command cannot be sent.
    log.clear();
    context.operation = OpGbaWriteSave;
    context.gbaRamType = 1;
    context.scriptPath = board.writeScript(kEchoScript);
    ASSERT_NE(enterGbaMode(), 0);
    board.blockCommandFile();
    EXPECT_FALSE(runOperationScript(&context));
    EXPECT_EQ(log.lines(), (QStringList{"Start erase flash chip...", "Erase flash chip failed."}));
    EXPECT_EQ(clock.sleeps(), 45);
}

// A dump or a write that moved less than the size asked is not a success,
// whatever the script's entry returned.
TEST_F(RunnerTest, ScriptThatMovesPartOfTheSizeFails) {
    struct Case {
        int operation;
        const char *source;
        const char *line;
    };
    const Case cases[] = {
        {OpGbDumpRom, "function cpu_dump(h, a, b) {}",
         "The script moved 0 bytes of the 32768 asked."},
        {OpGbDumpRom, "function cpu_dump(h, a, b) { cpu_read(h, 0, a / 2); }",
         "The script moved 16384 bytes of the 32768 asked."},
        {OpGbaDumpSave, "function save_dump(h, a, b) { ram_read(h, 0, 0x1000); }",
         "The script moved 4096 bytes of the 8192 asked."},
        {OpGbWriteSave, "function save_write(h, a, b) { ram_write(h, 0, 0x1800); }",
         "The script moved 6144 bytes of the 8192 asked."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        log.clear();
        EXPECT_FALSE(runWith(c.operation, c.source));
        EXPECT_EQ(log.lines().last(), c.line);
    }
}

// Without verification a write still reads back its last 4 KiB, and only
// those; with it, the whole range. Which bytes the chip lost decides.
TEST_F(RunnerTest, WritesReadBackTheirLastBlockEvenWithoutVerify) {
    struct Case {
        bool verify;
        size_t lostAt; // the one written byte the chip does not hold
        const char *line;
    };
    const Case cases[] = {
        {false, 0x1FFF, "Verify failed at 0x1FFF."},
        {false, 0x1000, "Verify failed at 0x1000."},
        {false, 0x0FFF, nullptr}, // below the last block: only a full verify sees it
        {true, 0x0FFF, "Verify failed at 0xFFF."},
        {true, 0x2000, "Verify OK."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lostAt + c.verify * 0x100000);
        log.clear();
        context.verify = c.verify;
        context.buffer.assign(0x8000, 0xFF);
        context.buffer[c.lostAt] = 0;
        const bool ok = runWith(OpGbWriteSave, kEchoScript);
        EXPECT_EQ(ok, c.line == nullptr || QString(c.line) == "Verify OK.");
        EXPECT_EQ(log.lines().last(), c.line ? c.line : "save_dump 8192 8192");
        // Written, then read back: the whole save or its last block.
        EXPECT_EQ(context.transferred, c.verify ? 0x4000 : 0x3000);
    }
}

// A save whose cells keep only their low nibble reads the upper one back
// as open bus: the script's mask says which bits a read-back compares.
TEST_F(RunnerTest, SaveCompareMaskLimitsTheReadBack) {
    const std::string masked = std::string("save_compare_mask <- 0x0F;\n") + kEchoScript;
    struct Case {
        const std::string *source;
        bool verify;
        bool ok;
    };
    const std::string plain = kEchoScript;
    const Case cases[] = {
        {&plain, false, false},
        {&plain, true, false},
        {&masked, false, true},
        {&masked, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.verify + 2 * c.ok);
        log.clear();
        context.verify = c.verify;
        context.buffer = transferBuffer(pattern(0x8000));
        for (uint8_t &cell : context.buffer) {
            cell |= 0x0F; // the window reads 0xFF: low nibbles match, high ones do not
        }
        EXPECT_EQ(runWith(OpGbWriteSave, *c.source), c.ok);
    }
}

// Cancel acts in the erase waits alone: pressing Cancel during a dump does
// nothing, nor during a save write or a flash program.
TEST_F(RunnerTest, PressingCancelDuringADumpDoesNothing) {
    context.cancelRequested = [] { return true; };
    const std::pair<int, QString> cases[] = {
        {OpGbDumpRom, "Dump rom finish."},
        {OpGbaDumpSave, "Dump save finish."},
        {OpGbWriteSave, "save_dump 8192 8192"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        log.clear();
        EXPECT_TRUE(runWith(c.first, kEchoScript));
        EXPECT_EQ(log.lines().last(), c.second);
    }
}

// Reads in 4 KiB blocks, writes in 4 KiB blocks: a stop request can land
// between any two.
const char *const kBlockScript = R"(
function cpu_dump(h, a, b) { for (local at = 0; at < a; at += 0x1000) cpu_read(h, at, 0x1000); }
function save_dump(h, a, b) { for (local at = 0; at < a; at += 0x1000) cpu_read(h, 0xA000 + at, 0x1000); }
function save_write(h, a, b) { for (local at = 0; at < a; at += 0x1000) ram_write(h, at, 0x1000); }
function cpu_erase(h, a, b) {}
function cpu_flash(h, a, b) { for (local at = 0; at < a; at += 0x1000) rom_write(h, at, 0x1000); }
)";

// A front end's stop request (kavo-cli's Ctrl+C, the window being closed)
// ends a read between two transfers, a flash program only between two
// banks, and never a save write, which goes on to its end and says so.
TEST_F(RunnerTest, StopRequestEndsEachStepWhereItsDataAllow) {
    struct Case {
        int operation;
        int stopAfter; // bytes moved before the request
        bool ok;
        int transferred;
        QStringList lastLines;
    };
    const QString deferred = "Stop requested: the save write goes on to its end first, as a "
                             "save written halfway would be lost.";
    const Case cases[] = {
        {OpGbDumpRom,
         0x1000,
         false,
         0x1000,
         {"Start dump rom...", "Stopped on request: the read ended early; no file was written."}},
        {OpGbDumpSave,
         0x1000,
         false,
         0x1000,
         {"Start dump save...", "Stopped on request: the read ended early; no file was written."}},
        // 0x5000 of 0x8000 programmed when asked: the second bank is finished.
        {OpGbFlashRom,
         0x5000,
         false,
         0x8000,
         {"Start flash ROM...", "Stopped on request between two banks.",
          "The flash chip holds the first 32768 bytes of the file; the rest of the chip is "
          "erased."}},
        {OpGbFlashRom,
         0x1000,
         false,
         0x4000,
         {"Start flash ROM...", "Stopped on request between two banks.",
          "The flash chip holds the first 16384 bytes of the file; the rest of the chip is "
          "erased."}},
        // Written whole, and read back as every write is.
        {OpGbWriteSave, 0x1000, true, 0x3000, {deferred, "Write save finish."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation * 0x100000 + c.stopAfter);
        log.clear();
        context.romSize = c.operation == OpGbFlashRom ? 0xC000 : 0x8000;
        context.buffer.assign(0xC000, 0xFF);
        context.stopRequested = [this, &c] { return context.transferred >= c.stopAfter; };
        EXPECT_EQ(runWith(c.operation, kBlockScript), c.ok);
        EXPECT_EQ(context.transferred, c.transferred);
        QStringList lines = log.lines();
        lines.removeAll("Verify OK.");
        ASSERT_GE(lines.size(), c.lastLines.size());
        if (c.ok) {
            // The notice comes once, while the write goes on.
            EXPECT_EQ(lines.count(deferred), 1);
            EXPECT_LT(lines.indexOf(c.lastLines[0]), lines.indexOf(c.lastLines[1]));
        } else {
            EXPECT_EQ(lines.mid(lines.size() - c.lastLines.size()), c.lastLines);
        }
    }
}

// A script that loops without reaching a native is ended by the request
// too: a read at once, a write once it has run on far longer than any
// script does between two transfers. No engine report follows: the run
// was stopped, not broken.
TEST_F(RunnerTest, StopRequestEndsAScriptThatNeverReachesANative) {
    const char *const loop =
        "{\n    local spins = 0;\n    while (true) {\n        spins++;\n    }\n}\n";
    struct Case {
        int operation;
        std::string source;
        QStringList lastLines;
    };
    const Case cases[] = {
        {OpGbDumpRom,
         std::string("function cpu_dump(h, a, b) ") + loop,
         {"Start dump rom...", "Stopped on request: the read ended early; no file was written."}},
        // On one line, with nothing that starts a new line in the loop.
        {OpGbDumpSave,
         std::string("function save_dump(h, a, b) { while (true) {} }"),
         {"Start dump save...", "Stopped on request: the read ended early; no file was written."}},
        {OpGbaDumpRom,
         std::string("function cpu_dump(h, a, b) { local i = 0; do { i++; } while (i >= 0); }"),
         {"Start dump rom...", "Stopped on request: the read ended early; no file was written."}},
        {OpGbaDumpSave,
         std::string("local spins = 0;\nwhile (true) {\n    spins++;\n}\n"),
         {"Stopped on request: the read ended early; no file was written."}},
        {OpGbWriteSave,
         "function save_write(h, a, b) { for (local i = 0; ; i++) { foreach (c in [1, 2]) i += c; "
         "} }",
         {"Start write save...",
          "Stopped on request: the mapper script ran on without moving any data."}},
        {OpGbWriteSave,
         std::string("function save_write(h, a, b) ") + loop,
         {"Start write save...",
          "Stopped on request: the mapper script ran on without moving any data."}},
        {OpGbFlashRom,
         std::string(kEchoScript) + "function cpu_flash(h, a, b) " + loop,
         {"Start flash ROM...",
          "Stopped on request: the mapper script ran on without moving any data.",
          "The flash chip holds the first 0 bytes of the file; the rest of the chip is "
          "erased."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        log.clear();
        // Asked once the script has run a few lines: inside the loop.
        int asked = 0;
        context.stopRequested = [&asked] { return ++asked > 200; };
        EXPECT_FALSE(runWith(c.operation, c.source));
        const QStringList lines = log.lines();
        ASSERT_GE(lines.size(), c.lastLines.size());
        EXPECT_EQ(lines.mid(lines.size() - c.lastLines.size()), c.lastLines);
        EXPECT_FALSE(lines.join("\n").contains("AN ERROR")) << lines.join("\n").toStdString();
    }
}

// The erase waits poll until the chip reads blank; the test plays the chip
// and, in the second round, the user.
class EraseWaitTest : public RunnerTest, public ::testing::WithParamInterface<int> {
protected:
    void setChip(uint8_t first) {
        if (GetParam() == OpGbFlashRom) {
            board.setRomWindow(Bytes(0x10000, first));
        } else {
            board.setReply(Bytes(0x2000, first));
        }
    }
};

TEST_P(EraseWaitTest, PollsOnceASecondUntilTheChipReadsBlank) {
    setChip(0x00);
    context.gbaRamType = 1;
    clock.onSleep = [this](int sleeps) {
        EXPECT_FALSE(log.lines().contains("Erase flash chip finish."));
        if (sleeps == 3)
            setChip(0xFF);
    };
    EXPECT_TRUE(runWith(GetParam(), kEchoScript));
    EXPECT_EQ(clock.sleeps(), 3);
    EXPECT_EQ(clock.elapsed(), std::chrono::seconds(3));
    EXPECT_TRUE(log.lines().contains("Erase flash chip finish."));

    // kavo-cli looks first after 100 ms, then once a second.
    log.clear();
    setChip(0x00);
    clock = SteppedClock();
    context.clock = clock.clock();
    context.firstErasePoll = std::chrono::milliseconds(100);
    clock.onSleep = [this](int sleeps) {
        if (sleeps == 3)
            setChip(0xFF);
    };
    EXPECT_TRUE(runWith(GetParam(), kEchoScript));
    EXPECT_EQ(clock.sleeps(), 3);
    EXPECT_EQ(clock.elapsed(), std::chrono::milliseconds(2100));
}

// Cancel ends the wait with no further runner line; a front end's stop
// request ends it too, and says that the chip was left mid-erase.
TEST_P(EraseWaitTest, CancelOrAStopRequestEndsTheWaitAtTheNextPoll) {
    const QString before =
        GetParam() == OpGbFlashRom ? "cpu_erase 32768 1" : "Start erase flash chip...";
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        log.clear();
        setChip(0x00);
        context.gbaRamType = 1;
        bool asked = false;
        (stop ? context.stopRequested : context.cancelRequested) = [&asked] { return asked; };
        clock = SteppedClock();
        context.clock = clock.clock();
        clock.onSleep = [&asked](int sleeps) { asked = sleeps == 2; };
        EXPECT_FALSE(runWith(GetParam(), kEchoScript));
        EXPECT_EQ(clock.sleeps(), 2);
        const QStringList lines = log.lines();
        const QStringList expected =
            stop ? QStringList{before, "Erase canceled: the chip may be partly erased."}
                 : QStringList{before};
        ASSERT_GE(lines.size(), expected.size());
        EXPECT_EQ(lines.mid(lines.size() - expected.size()), expected);
        context.stopRequested = nullptr;
        context.cancelRequested = nullptr;
    }
}

TEST_P(EraseWaitTest, EndsAsAFailureWhenThePollIsNotAnswered) {
    setChip(0x00);
    context.gbaRamType = 1;
    clock.onSleep = [this](int sleeps) {
        if (sleeps == 2)
            QFile::remove(board.path(GetParam() == OpGbFlashRom ? "DUMP.ROM" : "V-DRIVER.DMP"));
    };
    EXPECT_FALSE(runWith(GetParam(), kEchoScript));
    EXPECT_EQ(clock.sleeps(), 2);
    EXPECT_EQ(log.lines().last(), "The board did not answer while waiting for the erase.");
}

TEST_P(EraseWaitTest, SaysOnceAfter30SecondsThatCancelEndsTheWait) {
    setChip(0x00);
    context.gbaRamType = 1;
    const QString notice = "The chip still does not read erased after 30 s. Cancel ends the wait.";
    bool cancelled = false;
    context.cancelRequested = [&cancelled] { return cancelled; };
    clock.onSleep = [&](int sleeps) {
        EXPECT_EQ(log.lines().count(notice), sleeps > 30 ? 1 : 0) << sleeps;
        cancelled = sleeps == 90;
    };
    EXPECT_FALSE(runWith(GetParam(), kEchoScript));
    EXPECT_EQ(log.lines().count(notice), 1);
    EXPECT_EQ(clock.sleeps(), 90);
}

INSTANTIATE_TEST_SUITE_P(GbRomAndGbaSave, EraseWaitTest,
                         ::testing::Values(int(OpGbFlashRom), int(OpGbaWriteSave)));

} // namespace
