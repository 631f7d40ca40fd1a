// The worker, the script host and the device layer against the emulated
// board: a script written here switches banks with cpu_write and reads with
// cpu_read, and the file it produces must be the cartridge image. Each case
// runs on the board mounted through FUSE (label e2e) and on the board held
// in memory under the device layer (label worker).
#include "board_mount.h"
#include "cart_builder.h"
#include "memory_board.h"
#include "worker_bench.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace testbench;

namespace {

const char *const kMbc1DumpScript = R"(
function cpu_dump(h, a, b) {
    cpu_read(h, 0x0000, 0x4000);
    for (local bank = 1; bank < a / 0x4000; bank++) {
        cpu_write(h, 0x2000, bank);        // MBC1 ROM bank register
        for (local at = 0x4000; at < 0x8000; at += 0x1000) cpu_read(h, at, 0x1000);
    }
}
)";

enum class BoardKind { Fuse, Memory };

class WorkerOnBoard : public ::testing::TestWithParam<BoardKind> {
protected:
    // Plugs in the board kavo-board would serve for args.
    void plugIn(const std::vector<std::string> &args) {
        if (GetParam() == BoardKind::Fuse) {
            mounted_ = std::make_unique<testcart::BoardMount>(args);
            mounted_->setDrivesEnv();
        } else {
            inMemory_ =
                std::make_unique<testsupport::MemoryBoard>(testsupport::boardFromArgs(args));
        }
    }

private:
    std::unique_ptr<testcart::BoardMount> mounted_;
    std::unique_ptr<testsupport::MemoryBoard> inMemory_;
};

TEST_P(WorkerOnBoard, TestScriptDumps64KiBAsTheCartridgeImage) {
    testcart::GbCartBuild build;
    build.cartType = 0x01;    // MBC1
    build.romSizeCode = 0x01; // 64 KiB, four banks
    build.seed = 31;
    const std::vector<uint8_t> rom = testcart::buildGbRom(build);
    ASSERT_EQ(rom.size(), 0x10000u);

    QTemporaryDir dir;
    const std::string romPath = dir.filePath("cart.gb").toStdString();
    ASSERT_TRUE(testcart::writeFile(romPath, rom));
    plugIn({"--gb", romPath});

    SyncWorker worker;
    SignalRecorder log(worker);
    worker.operation = OpGbDumpRom;
    worker.romSize = 0x10000;
    worker.scriptPath = dir.filePath("dump.nut");
    writeBytes(worker.scriptPath,
               Bytes(kMbc1DumpScript, kMbc1DumpScript + strlen(kMbc1DumpScript)));
    worker.fileName = dir.filePath("out.gb");
    worker.runHere();

    // Then the dump's check lines and the closing transfer line.
    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"Start dump rom...", "Dump rom finish."}));
    EXPECT_TRUE(lines.contains("Global checksum OK"));
    EXPECT_TRUE(lines.last().startsWith("Transferred 65536 bytes in "));
    ASSERT_EQ(log.events().back().kind, SignalEvent::Error);
    EXPECT_EQ(log.events().back().a, 1);
    EXPECT_TRUE(testcart::readFile(worker.fileName.toStdString()) == rom);
    const auto progress = log.progress();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[progress.size() - 2], (std::pair<int, int>{0x10000, 0x10000}));
}

INSTANTIATE_TEST_SUITE_P(Boards, WorkerOnBoard,
                         ::testing::Values(BoardKind::Fuse, BoardKind::Memory),
                         [](const ::testing::TestParamInfo<BoardKind> &info) {
                             return info.param == BoardKind::Fuse ? "Fuse" : "Memory";
                         });

} // namespace
