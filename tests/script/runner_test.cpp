#include "device/bus_access.h"
#include "device/device_link.h"
#include "script/runner.h"
#include "test_bench.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace testbench;

namespace {

// Every entry point prints its name and arguments, so the framing lines and
// what each entry received show in one list.
const char *const kEchoScript = R"(
function cpu_dump(h, a, b) { print("cpu_dump " + a + " " + b); }
function save_dump(h, a, b) { print("save_dump " + a + " " + b); }
function save_write(h, a, b) { print("save_write " + a + " " + b); }
function cpu_erase(h, a, b) { print("cpu_erase " + a + " " + b); }
function cpu_flash(h, a, b) { print("cpu_flash " + a + " " + b); }
)";

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(findDevice(0), 1);
        worker.romSize = 0x8000;
        worker.ramSize = 0x2000;
        worker.flash16Bit = 1;
        worker.buffer.assign(0x8000, 0);
    }

    bool runWith(int operation, const std::string &source) {
        worker.operation = operation;
        worker.scriptPath = board.writeScript(source);
        if (operation > OpGbWriteSave) {
            EXPECT_NE(enterGbaMode(), 0);
        } else {
            EXPECT_NE(enterGbMode(), 0);
        }
        return runOperationScript(&worker);
    }

    PlainBoard board;
    SyncWorker worker;
    SignalLog log{worker};
};

TEST_F(RunnerTest, EachOperationFramesItsEntryPoint) {
    struct Case {
        int operation;
        int gbaRamType;
        QStringList lines;
    };
    board.setRomWindow(Bytes(2048, 0xFF)); // a blank GB flash chip
    board.setReply(Bytes(16, 0xFF));       // a blank GBA flash save
    const Case cases[] = {
        {OpGbDumpRom, 0, {"Start dump rom...", "cpu_dump 32768 32768", "Dump rom finish."}},
        {OpGbaDumpRom, 0, {"Start dump rom...", "cpu_dump 32768 32768", "Dump rom finish."}},
        {OpGbDumpSave, 0, {"Start dump save...", "save_dump 8192 8192", "Dump save finish."}},
        {OpGbaDumpSave, 0, {"Start dump save...", "save_dump 8192 8192", "Dump save finish."}},
        {OpGbWriteSave, 0, {"Start write save...", "save_write 8192 8192", "Write save finish."}},
        {OpGbaWriteSave, 0, {"Start write save...", "save_write 8192 8192", "Write save finish."}},
        {OpGbaWriteSave, 2, {"Start write save...", "save_write 8192 8192", "Write save finish."}},
        {OpGbaWriteSave,
         1,
         {"Start erase flash chip...", "Erase flash chip finish.", "Start write save...",
          "save_write 8192 8192", "Write save finish."}},
        {OpGbFlashRom,
         0,
         {"Start erase flash chip...", "cpu_erase 32768 1", "Erase flash chip finish.",
          "Start flash ROM...", "cpu_flash 32768 32768", "Flash ROM finish."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation * 10 + c.gbaRamType);
        log.clear();
        worker.gbaRamType = c.gbaRamType;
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
    board.setRomWindow(Bytes(2048, 0xFF));
    const std::pair<int, QString> cases[] = {
        {OpGbDumpRom, "cpu_read cpu_write "},
        {OpGbDumpSave, "cpu_read cpu_write "},
        {OpGbFlashRom, "cpu_write rom_write rom_flash_cfg "},
        {OpGbWriteSave, "cpu_write ram_write "},
        {OpGbaDumpRom, "cpu_read "},
        {OpGbaDumpSave, "ram_read "},
        {OpGbaWriteSave, "ram_write ram_erase "},
    };
    worker.gbaRamType = 0;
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
        worker.operation = operation;
        worker.scriptPath = board.writeScript("print(\"loaded\");");
        EXPECT_FALSE(runOperationScript(&worker));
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
    worker.scriptPath = board.path("missing.nut");
    EXPECT_FALSE(runOperationScript(&worker));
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

TEST_F(RunnerTest, FlashGoesOnWhenTheEraseEntryFailsOrIsMissing) {
    board.setRomWindow(Bytes(2048, 0xFF));
    EXPECT_TRUE(runWith(OpGbFlashRom, R"(
        function cpu_erase(h, a, b) { throw "erase refused"; }
        function cpu_flash(h, a, b) { print("flashing"); }
    )"));
    EXPECT_TRUE(log.lines().contains("flashing"));

    log.clear();
    EXPECT_TRUE(runWith(OpGbFlashRom, "function cpu_flash(h, a, b) { print(\"flashing\"); }"));
    EXPECT_EQ(log.lines(), (QStringList{"Start erase flash chip...", "Erase flash chip finish.",
                                        "Start flash ROM...", "flashing", "Flash ROM finish."}));
}

TEST_F(RunnerTest, CancelOutsideAnEraseWaitChangesNothing) {
    worker.cancelFlag = 1;
    EXPECT_TRUE(runWith(OpGbDumpRom, kEchoScript));
    EXPECT_EQ(log.lines().last(), "Dump rom finish.");
}

// The erase waits poll until the chip reads blank; the test plays the chip
// and, in the second round, the user.
class EraseWaitTest : public RunnerTest, public ::testing::WithParamInterface<int> {
protected:
    void setChip(uint8_t first) {
        if (GetParam() == OpGbFlashRom) {
            board.setRomWindow(Bytes(2048, first));
        } else {
            board.setReply(Bytes(16, first));
        }
    }
};

TEST_P(EraseWaitTest, WaitsUntilTheChipReadsBlank) {
    setChip(0x00);
    worker.gbaRamType = 1;
    bool ok = false;
    std::thread run([&] { ok = runWith(GetParam(), kEchoScript); });
    const bool started = log.waitForLine("Start erase flash chip...");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // at least one poll
    EXPECT_FALSE(log.lines().contains("Erase flash chip finish."));
    setChip(0xFF);
    run.join();
    ASSERT_TRUE(started);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(log.lines().contains("Erase flash chip finish."));
}

TEST_P(EraseWaitTest, CancelEndsTheWaitWithoutAFurtherLine) {
    setChip(0x00);
    worker.gbaRamType = 1;
    bool ok = true;
    std::thread run([&] { ok = runWith(GetParam(), kEchoScript); });
    const bool started = log.waitForLine("Start erase flash chip...");
    worker.canceled();
    run.join();
    ASSERT_TRUE(started);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.lines().last(),
              GetParam() == OpGbFlashRom ? "cpu_erase 32768 1" : "Start erase flash chip...");
}

INSTANTIATE_TEST_SUITE_P(GbRomAndGbaSave, EraseWaitTest,
                         ::testing::Values(int(OpGbFlashRom), int(OpGbaWriteSave)));

} // namespace
