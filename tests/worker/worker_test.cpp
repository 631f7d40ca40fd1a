#include "data_home.h"
#include "device/bus_access.h"
#include "device/frames.h"
#include "device/transfers.h"
#include "refusing_platform.h"
#include "worker/save_vault.h"
#include "worker_bench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

using namespace testbench;

namespace {

// Every run that moved data closes with its transfer line; takes it off after
// checking the byte counts of the data and of the read-back (the times vary).
QStringList withoutTransferLine(QStringList lines, int bytes, int verified = 0, int backup = 0) {
    const QRegularExpression form(
        QStringLiteral("^Transferred %1 bytes in \\d+\\.\\d s \\(\\d+ KiB/s\\)%2%3\\.$")
            .arg(bytes)
            .arg(verified > 0 ? QStringLiteral("; verified %1 bytes in \\d+\\.\\d s").arg(verified)
                              : QString())
            .arg(backup > 0 ? QStringLiteral("; backup read %1 bytes in \\d+\\.\\d s").arg(backup)
                            : QString()));
    if (!lines.isEmpty() && form.match(lines.last()).hasMatch())
        lines.removeLast();
    else
        ADD_FAILURE() << "no closing line of the form " << form.pattern().toStdString() << " in "
                      << lines.join('|').toStdString();
    return lines;
}

// Dumps whatever the first `a` bytes of the bus window hold, in 0x4000
// reads, and writes saves back in 0x1000 pieces and flash in one.
const char *const kGbScript = R"(
function cpu_dump(h, a, b) {
    for (local at = 0; at < a; at += 0x4000) cpu_read(h, at, a - at < 0x4000 ? a - at : 0x4000);
}
function save_dump(h, a, b) { for (local at = 0; at < a; at += 0x1000) cpu_read(h, 0xA000 + at, 0x1000); }
function save_write(h, a, b) { for (local at = 0; at < a; at += 0x1000) ram_write(h, at, 0x1000); }
function cpu_erase(h, a, b) { print("cpu_erase " + a + " " + b); }
function cpu_flash(h, a, b) { print("cpu_flash " + a + " " + b); rom_write(h, 0, a); }
)";

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        worker.scriptPath = board.writeScript(kGbScript);
        worker.fileName = board.path("out.bin");
    }

    // After any run: set_progress(1, 1) then error, and error exactly once.
    void expectEnding(int err) {
        const std::vector<SignalEvent> events = log.events();
        ASSERT_GE(events.size(), 2u);
        const SignalEvent &progress = events[events.size() - 2];
        const SignalEvent &error = events.back();
        EXPECT_EQ(progress.kind, SignalEvent::Progress);
        EXPECT_EQ(progress.a, 1);
        EXPECT_EQ(progress.b, 1);
        EXPECT_EQ(error.kind, SignalEvent::Error);
        EXPECT_EQ(error.a, err);
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(worker.buffer.empty());
    }

    // Save writes back the cartridge's save up into the user's data folder:
    // here a temporary one.
    testsupport::DataHome dataHome;
    PlainBoard board;
    SyncWorker worker;
    SignalRecorder log{worker};
};

TEST_F(WorkerTest, GbDumpWritesTheWholeBufferAndReplacesTheFile) {
    const Bytes window = pattern(0x8000, 11);
    board.setRomWindow(window);
    writeBytes(worker.fileName, Bytes(100, 0x55));
    worker.operation = OpGbDumpRom;
    worker.romSize = 0x8000;
    worker.runHere();
    // The dump's check lines (digests, the two header sums, the known-good
    // look-up) follow; no list knows the image, so it is read again, and
    // the second read counts as verification.
    const QStringList lines = withoutTransferLine(log.lines(), 0x8000, 0x8000);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"Start dump rom...", "Dump rom finish."}));
    EXPECT_TRUE(lines[2].startsWith("CRC32: "));
    EXPECT_TRUE(lines[6].startsWith("Not in the known-good list (CRC32 "));
    EXPECT_EQ(lines.mid(7), (QStringList{"Not in the known-good list: reading the cartridge again "
                                         "to confirm the dump.",
                                         "Second read matches: the dump is stable."}));
    EXPECT_EQ(readBytes(worker.fileName), window);
    expectEnding(1);
    // The bar starts again for the second read.
    std::vector<std::pair<int, int>> expected{
        {0x4000, 0x8000}, {0x8000, 0x8000}, {0x4000, 0x8000}, {0x8000, 0x8000}, {1, 1}};
    EXPECT_EQ(log.progress(), expected);
}

// The save on the cartridge is read through the script's save_dump and
// stored before the write; both count in the progress and the transfer line.
TEST_F(WorkerTest, SaveWriteBacksUpTheCartridgeSaveFirst) {
    const Bytes save = pattern(0x2000 + 100, 12);
    writeBytes(worker.fileName, save);
    // The cartridge RAM as the backup reads it and the write leaves it.
    Bytes window(0x10000, 0);
    std::copy(save.begin(), save.begin() + 0x2000, window.begin() + 0xA000);
    board.setRomWindow(window);
    worker.operation = OpGbWriteSave;
    worker.ramSize = 0x2000;
    worker.cartridgeName = QStringLiteral("KAVO TEST");
    worker.runHere();
    // Backed up (0x2000, read twice), written (0x2000), its last 4 KiB read
    // back; the file's 100 bytes past the save were left out, and the log
    // says so.
    const QStringList lines = withoutTransferLine(log.lines(), 0x2000, 0x1000, 0x4000);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Read file :" + worker.fileName, "Read 8192 Bytes",
                                            "Start dump save...", "Dump save finish."}));
    EXPECT_EQ(lines.mid(5), (QStringList{"Start write save...", "Write save finish.",
                                         "The file has 8292 bytes; the first 8192 were written."}));
    const QVector<StoredBackup> stored = listBackups(saveVaultFolder());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].path.startsWith(dataHome.path() + "/"));
    EXPECT_EQ(stored[0].name, QStringLiteral("KAVO_TEST"));
    EXPECT_EQ(lines[4], "Backup of the cartridge save: " + stored[0].path);
    EXPECT_EQ(readBytes(stored[0].path), Bytes(save.begin(), save.begin() + 0x2000));
    // The last request carried the file's last 0x1000 bytes of the save.
    const auto frames = board.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frameAddress16(frames.front()), 0xB000);
    EXPECT_TRUE(
        std::equal(save.begin() + 0x1000, save.begin() + 0x1000 + 480, frames.front().begin() + 7));
    // The backup's two reads, twice, come first in the progress, then the
    // write's two blocks and the read-back's two.
    std::vector<int> done;
    for (const auto &step : log.progress())
        done.push_back(step.first);
    EXPECT_EQ(done, (std::vector<int>{0x1000, 0x2000, 0x1000, 0x2000, 0x1000, 0x2000, 0x1000,
                                      0x2000, 1}));
    expectEnding(1);
}

// Without a backup nothing is written: a save that cannot be read whole, or
// a backup that cannot be stored, ends the run before the first write.
TEST_F(WorkerTest, SaveWriteWithoutItsBackupWritesNothing) {
    struct Case {
        const char *name;
        size_t window; // bytes of the bus window the board serves
        bool storable;
        QString reason;
    };
    const QString unstorable = dataHome.filePath("plain");
    const Case cases[] = {
        {"short read", 0xB000, true,
         "Backup of the cartridge save failed: the save could not be read whole."},
        {"folder not made", 0x10000, false,
         "Backup of the cartridge save failed: " + unstorable +
             "/backups: the folder cannot be created"},
    };
    writeBytes(dataHome.filePath("plain"), Bytes(3, 1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        qputenv("XDG_DATA_HOME",
                QFile::encodeName(c.storable ? dataHome.filePath("ok") : unstorable));
        board.setRomWindow(pattern(c.window, 3));
        writeBytes(worker.fileName, Bytes(0x2000, 0x77));
        worker.operation = OpGbWriteSave;
        worker.ramSize = 0x2000;
        worker.runHere();
        expectEnding(0);
        QStringList lines = log.lines();
        ASSERT_GE(lines.size(), 3);
        // Only the backup's reads moved anything: the short one its first
        // block, the other the save twice.
        EXPECT_TRUE(lines.last().startsWith("Transferred 0 bytes in "))
            << lines.last().toStdString();
        EXPECT_TRUE(lines.last().contains(
            QString("; backup read %1 bytes in ").arg(c.storable ? 0x1000 : 0x4000)))
            << lines.last().toStdString();
        lines.removeLast();
        EXPECT_EQ(lines.mid(lines.size() - 2),
                  (QStringList{c.reason, "Nothing was written to the cartridge."}));
        EXPECT_FALSE(lines.contains("Start write save..."));
        EXPECT_TRUE(listBackups(dataHome.filePath("ok/backups")).isEmpty());
    }
}

TEST_F(WorkerTest, FlashWriteUsesTheFileSizeAsRomSize) {
    board.setRomWindow(Bytes(0x10000, 0xFF)); // blank, and what the file programs
    board.setReply(pattern(16, 13));          // the write key
    writeBytes(worker.fileName, Bytes(40000, 0xFF));
    worker.operation = OpGbFlashRom;
    worker.romSize = 0x100000;
    worker.flash16Bit = 0;
    worker.runHere();
    EXPECT_EQ(worker.romSize, 40000);
    EXPECT_EQ(
        withoutTransferLine(log.lines(), 40000, 4096),
        (QStringList{"Read file :" + worker.fileName, "Read 40000 Bytes",
                     "Start erase flash chip...", "cpu_erase 40000 0", "Erase flash chip finish.",
                     "Start flash ROM...", "cpu_flash 40000 40000", "Flash ROM finish."}));
    expectEnding(1);
}

TEST_F(WorkerTest, GbaRunsChooseTheSaveModeFromTypeAndSize) {
    struct Case {
        int type;
        int size;
        BusTransfer read;
    };
    const Case cases[] = {
        {0, 0x8000, readGbaSram},       {0, 0x10000, readGbaSram}, {1, 0x10000, readGbaFlash64k},
        {1, 0x20000, readGbaFlash128k}, {1, 0x8000, readGbaSram},  {2, 512, readGbaEeprom4k},
        {2, 0x2000, readGbaEeprom64k},  {2, 0x8000, readGbaSram},  {3, 0x10000, readGbaSram},
    };
    board.setRomWindow(pattern(0x10000, 15));
    worker.scriptPath = board.writeScript("function cpu_dump(h, a, b) { cpu_read(h, 0, a); }");
    worker.operation = OpGbaDumpRom;
    worker.romSize = 0x10000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type * 1000000 + c.size);
        selectSaveMode(SaveEeprom64k); // whatever an earlier run left
        log.clear();
        worker.gbaRamType = c.type;
        worker.ramSize = c.size;
        worker.runHere();
        expectEnding(1);
        EXPECT_EQ(busAccess().gbaSaveRead, c.read);
    }
}

TEST_F(WorkerTest, EveryRunStartsFromZero) {
    worker.scriptPath =
        board.writeScript("function cpu_dump(h, a, b) { cpu_read(h, 0, 16); throw \"stop\"; }");
    worker.operation = OpGbDumpRom;
    worker.romSize = 0x8000;
    worker.cancelFlag = 1;
    worker.transferred = 77;
    worker.fetchFrom = 99;
    worker.runHere();
    expectEnding(0);
    EXPECT_EQ(worker.cancelFlag.load(), 0);
    EXPECT_EQ(worker.fetchFrom, 0);
    EXPECT_EQ(log.progress().front(), (std::pair<int, int>{16, 0x8000}));
}

struct FailureCase {
    const char *name;
    int operation;
    // Prepares the failure; returns the expected log lines.
    QStringList (*prepare)(PlainBoard &board, FamicomThread &worker);
};

const FailureCase kFailures[] = {
    {"InitGb", OpGbDumpRom,
     [](PlainBoard &board, FamicomThread &) {
         board.blockCommandFile();
         return QStringList{"Initialize device error."};
     }},
    {"InitGba", OpGbaDumpSave,
     [](PlainBoard &board, FamicomThread &) {
         board.blockCommandFile();
         return QStringList{"Initialize device error."};
     }},
    {"InputMissing", OpGbWriteSave,
     [](PlainBoard &, FamicomThread &worker) {
         return QStringList{"Read file :" + worker.fileName, "Open File error.",
                            worker.fileName + ": No such file or directory"};
     }},
    {"InputShort", OpGbaWriteSave,
     [](PlainBoard &, FamicomThread &worker) {
         writeBytes(worker.fileName, Bytes(0x2000 - 1, 1));
         return QStringList{"Read file :" + worker.fileName, "Read File error.",
                            "The file has 8191 bytes; the save size chosen is 8192 bytes."};
     }},
    {"GbaFlashRefused", OpGbaFlashRom,
     [](PlainBoard &, FamicomThread &worker) {
         writeBytes(worker.fileName, Bytes(1000, 2));
         return QStringList{"Read file :" + worker.fileName, "Read 1000 Bytes", "Unknow operate!"};
     }},
    {"FlashLargerThanTheChip", OpGbFlashRom,
     [](PlainBoard &board, FamicomThread &worker) {
         // The size the preparation's query found travels with the run.
         board.setRomWindow(Bytes(0x10000, 0xFF));
         worker.prepared.flashChipBytes = 0x8000;
         writeBytes(worker.fileName, Bytes(0x8001, 0xFF));
         return QStringList{"The file (32769 bytes) is larger than the flash chip (32768 bytes)."};
     }},
    {"FlashInputTooLarge", OpGbFlashRom,
     [](PlainBoard &board, FamicomThread &worker) {
         // Sparse: one byte more than a 32-bit size holds. Cut to an int it
         // erased the chip and "flashed" nothing, successfully. No ROM is
         // that large: refused before the board is touched.
         board.setRomWindow(Bytes(2048, 0xFF));
         QFile file(worker.fileName);
         EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(0x80000000LL));
         return QStringList{"Read file :" + worker.fileName, "Open File error.",
                            worker.fileName + ": The file has 2147483648 bytes; no cartridge ROM "
                                              "is larger than 33554432 bytes."};
     }},
    // The output is opened before the cartridge is read: no dump line.
    {"OutputUncreatable", OpGbDumpSave,
     [](PlainBoard &board, FamicomThread &worker) {
         board.setRomWindow(pattern(0xC000));
         worker.fileName = board.path("no such dir/out.sav");
         return QStringList{"Save file error.", worker.fileName + ": No such file or directory"};
     }},
    {"OutputIsAFifo", OpGbDumpRom,
     [](PlainBoard &board, FamicomThread &worker) {
         board.setRomWindow(pattern(0x8000));
         worker.fileName = board.path("out.fifo");
         EXPECT_EQ(::mkfifo(QFile::encodeName(worker.fileName).constData(), 0600), 0);
         return QStringList{"Save file error.", worker.fileName + ": Not a regular file."};
     }},
    {"InputIsAFifo", OpGbWriteSave,
     [](PlainBoard &board, FamicomThread &worker) {
         worker.fileName = board.path("in.fifo");
         EXPECT_EQ(::mkfifo(QFile::encodeName(worker.fileName).constData(), 0600), 0);
         return QStringList{"Read file :" + worker.fileName, "Open File error.",
                            worker.fileName + ": Not a regular file."};
     }},
    {"ShortDump", OpGbDumpRom,
     [](PlainBoard &board, FamicomThread &) {
         board.setRomWindow(pattern(0x5000)); // the second 0x4000 read comes up short
         return QStringList{"Start dump rom...", "read error", "Dump rom finish.",
                            "The board stopped answering at byte 16384 of 32768. Nothing was "
                            "written to the cartridge."};
     }},
};

class WorkerFailureTest : public WorkerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WorkerFailureTest, LogsItsLinesAndEndsInFailure) {
    const FailureCase &c = GetParam();
    worker.operation = c.operation;
    worker.romSize = 0x8000;
    worker.ramSize = 0x2000;
    worker.gbaRamType = 0;
    QStringList expected = c.prepare(board, worker);
    worker.runHere();
    QStringList lines = log.lines();
    // A run that moved data before it failed still closes with its transfer line.
    if (!lines.isEmpty() && lines.last().startsWith("Transferred "))
        lines.removeLast();
    // The engine's error report spans several lines; only its message is ours.
    if (expected.contains("read error") && lines.size() >= 3) {
        EXPECT_TRUE(lines.join("").contains("read error"));
        lines = QStringList{lines.first(), "read error"} + lines.mid(lines.size() - 2);
    }
    EXPECT_EQ(lines, expected);
    expectEnding(0);
    EXPECT_FALSE(QFileInfo::exists(board.path("out.bin")) && c.operation % 2 == 0);
    // A FIFO named as input or output is still there, still a FIFO.
    for (const char *name : {"out.fifo", "in.fifo"}) {
        struct stat status {};
        if (::stat(QFile::encodeName(board.path(name)).constData(), &status) == 0) {
            EXPECT_TRUE(S_ISFIFO(status.st_mode)) << name;
        }
    }
}

// A script that lacks the entry point fails without a word of the engine's:
// the last line names it and says the cartridge is as it was.
TEST_F(WorkerTest, AFailedScriptIsNamedAfterItsLines) {
    board.setRomWindow(pattern(0x8000));
    worker.scriptPath = board.writeScript("function save_dump(h, a, b) {}\n", "broken.nut");
    worker.operation = OpGbDumpRom;
    worker.romSize = 0x8000;
    worker.runHere();
    EXPECT_EQ(log.lines(), (QStringList{"Start dump rom...", "Dump rom finish.",
                                        "The mapper script broken.nut failed. Nothing was "
                                        "written to the cartridge."}));
    expectEnding(0);
}

// The board, still there, refuses the second piece of a save write: the
// last line says where, and where the save the cartridge held is kept.
TEST_F(WorkerTest, AWriteTheBoardRefusesIsNamedWithTheBackup) {
    writeBytes(worker.fileName, pattern(0x2000, 13));
    board.setRomWindow(Bytes(0x10000, 0));
    worker.operation = OpGbWriteSave;
    worker.ramSize = 0x2000;
    worker.cartridgeName = QStringLiteral("KAVO TEST");
    int ramWrites = 0;
    {
        testsupport::RefusingPlatform refuse([&ramWrites](const uint8_t *data, uint32_t len) {
            return len >= kFrameSize && data[kFrameGroupOffset] == GroupGb &&
                   data[kFrameCodeOffset] == CmdGbRamWrite && ++ramWrites == 2;
        });
        worker.runHere();
    }
    const QStringList lines = log.lines();
    ASSERT_FALSE(worker.backupPath.isEmpty());
    EXPECT_TRUE(lines.contains("Start write save...")) << lines.join('|').toStdString();
    EXPECT_EQ(lines.value(lines.size() - 2),
              "The board refused a write at byte 4096 of 8192. The cartridge's save may be "
              "partly erased or written; the save it held is in the backup " +
                  worker.backupPath)
        << lines.join('|').toStdString();
    expectEnding(0);
}

// Renaming a finished dump over a device node would destroy the node (as
// root, the rename succeeds). A node made for the test stands in for one.
TEST_F(WorkerTest, DumpNeverReplacesADeviceNode) {
    worker.fileName = board.path("null");
    if (::mknod(QFile::encodeName(worker.fileName).constData(), S_IFCHR | 0600, makedev(1, 3)) !=
        0) {
        GTEST_SKIP() << "making a device node needs root";
    }
    board.setRomWindow(pattern(0x8000));
    worker.operation = OpGbDumpRom;
    worker.romSize = 0x8000;
    worker.runHere();
    EXPECT_EQ(log.lines(),
              (QStringList{"Save file error.", worker.fileName + ": Not a regular file."}));
    expectEnding(0);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(worker.fileName).constData(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Table, WorkerFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WorkerWithoutBoard, FailsAtOnceTouchingNoFile) {
    NoBoard none;
    SyncWorker worker;
    SignalRecorder log(worker);
    QTemporaryDir dir;
    worker.operation = OpGbDumpRom;
    worker.romSize = 0x8000;
    worker.fileName = dir.filePath("out.gb");
    worker.runHere();
    EXPECT_EQ(log.lines(), QStringList{"Can not found device."});
    const std::vector<SignalEvent> events = log.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, SignalEvent::Progress);
    EXPECT_EQ(events[2].kind, SignalEvent::Error);
    EXPECT_EQ(events[2].a, 0);
    EXPECT_FALSE(QFileInfo::exists(worker.fileName));
}

TEST_F(WorkerTest, FailedDumpLeavesAnExistingFileUntouched) {
    const Bytes before = pattern(123, 16);
    writeBytes(worker.fileName, before);
    worker.scriptPath = board.writeScript("function cpu_dump(h, a, b) { throw \"no\"; }");
    worker.operation = OpGbDumpRom;
    worker.romSize = 0x8000;
    worker.runHere();
    expectEnding(0);
    EXPECT_EQ(readBytes(worker.fileName), before);
    // Nothing of the temporary file stays behind.
    EXPECT_EQ(QDir(board.path("")).entryList({"out.bin*"}, QDir::Files), QStringList{"out.bin"});
}

} // namespace
