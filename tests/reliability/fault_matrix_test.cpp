// Every operation of kavo-cli against an emulated board that fails part-way
// through it: reads that fail, reads that come back short, a board unplugged
// between two frames, a flash chip that never finishes erasing or ignores
// its program commands, a byte damaged on its way to the cartridge, a
// mapper script that loops for ever, which the user stops; and two
// that are not the board's: another program that has the board, and a run
// killed while it writes to the cartridge. Whatever the fault, the user must
// see a failure: exit status 1, the line saying why, no crash, no run that
// never ends, no output file made or damaged and no temporary file left
// behind. The one exception is a fault that cost the run nothing it needed;
// then it succeeds, and the data must be right. A killed run can say
// nothing; the next Info must say it for it. The user's own disk is part
// of the matrix too: a full one is a failure that costs no file.
#include "board_mount.h"
#include "cart_builder.h"
#include "cli_process.h"
#include "full_disk.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

// Lines in gtest's messages as text, not as arrays of code units.
void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A run that has not ended by then has hung; the harness ends it.
constexpr int kRunTimeoutMs = 60000;

const QString kRule(40, '-');
const QString kOperationFailure = ">Operation failure.";
const QString kBoardGone = "Can not found device.";
const QString kInfoBoardGone = "Can not found dump device.";

enum class Board { Gb, Gba, GbFlash };
enum class FileRole { None, Output, Input };

// One thing a user does, with the kavo-cli command line that does it and
// the board it runs against. "FILE" in the command line stands for the file
// the operation reads or writes.
struct Operation {
    const char *name;
    Board board;
    const char *saveType; // the board's --save-type for a GBA cartridge
    QStringList command;
    FileRole file;
    // Bytes of the cartridge's save memory, loaded from a known image so
    // that what the run read or wrote can be compared; 0 leaves the board's
    // own. A save write's input file has the same size.
    uint32_t saveSize;
};

const Operation kOperations[] = {
    {"Info", Board::Gb, nullptr, {"info"}, FileRole::None, 0},
    {"GbRomDump",
     Board::Gb,
     nullptr,
     {"dump-rom", "FILE", "--system", "gb", "--mbc", "MBC5", "--rom-size", "262144"},
     FileRole::Output,
     0},
    {"GbaRomDump",
     Board::Gba,
     "none",
     {"dump-rom", "FILE", "--system", "gba", "--rom-size", "1048576"},
     FileRole::Output,
     0},
    {"GbSaveDump",
     Board::Gb,
     nullptr,
     {"read-save", "FILE", "--system", "gb", "--mbc", "MBC5", "--ram-size", "32768"},
     FileRole::Output,
     32768},
    {"GbSaveWrite",
     Board::Gb,
     nullptr,
     {"write-save", "FILE", "--system", "gb", "--mbc", "MBC5", "--ram-size", "32768"},
     FileRole::Input,
     32768},
    {"GbaSramDump",
     Board::Gba,
     "sram",
     {"read-save", "FILE", "--system", "gba", "--save-type", "sram", "--ram-size", "32768"},
     FileRole::Output,
     32768},
    {"GbaSramWrite",
     Board::Gba,
     "sram",
     {"write-save", "FILE", "--system", "gba", "--save-type", "sram", "--ram-size", "32768"},
     FileRole::Input,
     32768},
    {"GbaFlash64Dump",
     Board::Gba,
     "flash64",
     {"read-save", "FILE", "--system", "gba", "--save-type", "flash", "--ram-size", "65536"},
     FileRole::Output,
     65536},
    {"GbaFlash64Write",
     Board::Gba,
     "flash64",
     {"write-save", "FILE", "--system", "gba", "--save-type", "flash", "--ram-size", "65536"},
     FileRole::Input,
     65536},
    {"GbaFlash128Dump",
     Board::Gba,
     "flash128",
     {"read-save", "FILE", "--system", "gba", "--save-type", "flash", "--ram-size", "131072"},
     FileRole::Output,
     131072},
    {"GbaFlash128Write",
     Board::Gba,
     "flash128",
     {"write-save", "FILE", "--system", "gba", "--save-type", "flash", "--ram-size", "131072"},
     FileRole::Input,
     131072},
    {"GbaEeprom4kDump",
     Board::Gba,
     "eeprom4k",
     {"read-save", "FILE", "--system", "gba", "--save-type", "eeprom", "--ram-size", "512"},
     FileRole::Output,
     512},
    {"GbaEeprom4kWrite",
     Board::Gba,
     "eeprom4k",
     {"write-save", "FILE", "--system", "gba", "--save-type", "eeprom", "--ram-size", "512"},
     FileRole::Input,
     512},
    {"GbaEeprom64kDump",
     Board::Gba,
     "eeprom64k",
     {"read-save", "FILE", "--system", "gba", "--save-type", "eeprom", "--ram-size", "8192"},
     FileRole::Output,
     8192},
    {"GbaEeprom64kWrite",
     Board::Gba,
     "eeprom64k",
     {"write-save", "FILE", "--system", "gba", "--save-type", "eeprom", "--ram-size", "8192"},
     FileRole::Input,
     8192},
    {"GbFlash",
     Board::GbFlash,
     nullptr,
     {"flash", "FILE", "--system", "gb", "--mbc", "MBC5", "--rom-size", "262144"},
     FileRole::Input,
     0},
};

const Operation &operation(const std::string &name) {
    for (const Operation &op : kOperations) {
        if (name == op.name)
            return op;
    }
    throw std::invalid_argument("no operation " + name);
}

// How a row's run must end.
enum class Ends {
    // exit 1 and its failure line; the user's files as they were
    Failure,
    // exit 1 at once, the holder named, not one frame sent
    Refused,
    // killed: the next Info names the unfinished write
    Unfinished,
    // The fault cost nothing the run needed (a short delivery that still
    // held every byte asked for): success, and the data is the cartridge's.
    SuccessWithTheRightData,
};

// One row of the matrix. n counts what the fault option counts (reads
// served, frames taken, data bytes written), chosen from a clean run's board
// log (`kavo-board --log`: one "usb read" line per read, one "frame" line per
// frame) so that the fault lands in the phase the row names; the harness
// checks that it still lands inside the operation at all. `account` lists
// lines the output must show in this order (each line matched at its start):
// where the run was and why it failed.
struct FaultCase {
    const char *operation;
    const char *fault; // the kavo-board option, kFullDisk, or nullptr for none
    int n;             // its value; -1 for a switch
    QStringList account;
    Ends ends = Ends::Failure;
    bool cancelAtErase = false; // the user presses Ctrl+C once the erase starts
    // A mapper script whose entry point of this name loops for ever without
    // calling a native; the user presses Ctrl+C once it has begun.
    const char *loopingEntry = nullptr;
};

// Not a board fault: the user's folder, and the data folder a save write's
// backup goes to, are on a file system with no room left. The board works.
constexpr char kFullDisk[] = "full-disk";

const QString kReadError = "AN ERROR HAS OCCURRED [read error]";
const QString kWriteError = "AN ERROR HAS OCCURRED [write error]";
const QString kNoEraseAnswer = "The board did not answer while waiting for the erase.";
const QString kEraseStart = "Start erase flash chip...";
const QString kEraseCanceled = "Erase canceled: the chip may be partly erased.";
const QString kWriteDone = "Write save finish.";
const QString kSuccess = ">Success!";
const QString kStoppedRead = "Stopped on request: the read ended early; no file was written.";
const QString kStoppedSpinning =
    "Stopped on request: the mapper script ran on without moving any data.";
// What a looping entry point prints before it loops.
const QString kLooping = "looping for ever";

// After the engine's report, one line says what happened and what the
// cartridge holds now.
QString said(const QString &happened, const QString &holds) {
    return happened + " " + holds;
}
QString boardStopped(int at, int of) {
    return QString("The board stopped answering at byte %1 of %2.").arg(at).arg(of);
}
QString readBackDiffers(int at, int of) {
    return QString("The cartridge reads back other bytes than were written, from byte %1 of %2.")
        .arg(at)
        .arg(of);
}
const QString kStoppedErasing = "The board stopped answering while the chip was erasing.";
const QString kNothingWritten = "Nothing was written to the cartridge.";
// The backup's path follows.
const QString kSavePartly =
    "The cartridge's save may be partly erased or written; the save it held is in the backup ";
const QString kSaveUnchecked = "The new save was written whole but not checked to its end; the "
                               "save it held is in the backup ";
const QString kFlashPartly = "The flash chip is partly erased or programmed: write the file again "
                             "before using the cartridge.";
const QString kFlashUnchecked = "The flash chip holds the whole file, not checked to its end.";

// The faults that are not the board's.
const char *const kHeld = "held-by-another-program";
const char *const kKilled = "killed-while-writing";
const QStringList kHeldBy = {"The dump board is in use by kavo-hold-board (process "};
const QString kSaveUnfinished = "Unfinished write: the save write to ";

// A save write first backs up the save it replaces; when that read fails,
// the cartridge is left untouched.
const QStringList kBackupFailed = {"Start dump save...", kReadError,
                                   "Backup of the cartridge save failed",
                                   "Nothing was written to the cartridge."};
// Reads come back half as long as asked: every transfer of a block or more
// is missing bytes.
const QStringList kDumpShort = {"Start dump rom...", kReadError};
const QStringList kSaveShort = {"Start dump save...", kReadError};
// The file is written once the cartridge is read (a ROM dump's as its reads
// arrive); the disk's refusal, with its reason, ends the run there.
const QStringList kDumpNoRoom = {"Start dump rom...", "Save file error."};
const QStringList kSaveNoRoom = {"Start dump save...", "Save file error."};
const QStringList kBackupNoRoom = {"Start dump save...", "Backup of the cartridge save failed",
                                   "Nothing was written to the cartridge."};

const FaultCase kCases[] = {
    // Info: the header read fails (the identification block is a short read
    // that still holds the firmware text), the board is gone before the GB
    // mode is entered.
    {"Info", "--fail-read-after", 1, {"Read ROM error."}},
    {"Info", "--short-read", -1, {"Read ROM error."}},
    {"Info", "--disconnect-after", 1, {"Initialize device error.", kInfoBoardGone}},

    {"GbRomDump",
     "--fail-read-after",
     10,
     {"Start dump rom...", kReadError, said(boardStopped(131072, 262144), kNothingWritten)}},
    {"GbRomDump", "--short-read", -1,
     kDumpShort + QStringList{said(boardStopped(0, 262144), kNothingWritten)}},
    {"GbRomDump",
     "--disconnect-after",
     19,
     {"Start dump rom...", "AN ERROR", kBoardGone,
      said(boardStopped(131072, 262144), kNothingWritten)}},

    // The whole 1 MiB comes in one read after the address frame.
    {"GbaRomDump",
     "--fail-read-after",
     2,
     {"Start dump rom...", kReadError, said(boardStopped(0, 1048576), kNothingWritten)}},
    {"GbaRomDump", "--short-read", -1,
     kDumpShort + QStringList{said(boardStopped(0, 1048576), kNothingWritten)}},
    {"GbaRomDump",
     "--disconnect-after",
     3,
     {"Start dump rom...", "AN ERROR", kBoardGone,
      said(boardStopped(0, 1048576), kNothingWritten)}},

    {"GbSaveDump",
     "--fail-read-after",
     4,
     {"Start dump save...", kReadError, said(boardStopped(16384, 32768), kNothingWritten)}},
    {"GbSaveDump", "--short-read", -1,
     kSaveShort + QStringList{said(boardStopped(0, 32768), kNothingWritten)}},
    {"GbSaveDump",
     "--disconnect-after",
     5,
     {"Start dump save...", kReadError, kBoardGone,
      said(boardStopped(8192, 32768), kNothingWritten)}},

    // Save writes: the backup read fails, then the read-back after writing
    // (after the backup's two reads).
    {"GbSaveWrite", "--fail-read-after", 4, kBackupFailed},
    {"GbSaveWrite",
     "--fail-read-after",
     13,
     {kWriteDone, kReadError, "Verify failed at 0x",
      said(boardStopped(24576, 32768), kSaveUnchecked)}},
    {"GbSaveWrite", "--short-read", -1, kBackupFailed},
    {"GbSaveWrite",
     "--disconnect-after",
     45,
     {"Start write save...", kWriteError, kBoardGone,
      said(boardStopped(8192, 32768), kSavePartly)}},
    {"GbSaveWrite",
     "--corrupt-write",
     20000,
     {kWriteDone, "Verify failed at 0x4E20.", said(readBackDiffers(20000, 32768), kSavePartly)}},

    {"GbaSramDump",
     "--fail-read-after",
     7,
     {"Start dump save...", kReadError, said(boardStopped(0, 32768), kNothingWritten)}},
    {"GbaSramDump", "--short-read", -1,
     kSaveShort + QStringList{said(boardStopped(0, 32768), kNothingWritten)}},
    {"GbaSramDump",
     "--disconnect-after",
     9,
     {"Start dump save...", kReadError, kBoardGone, said(boardStopped(0, 32768), kNothingWritten)}},

    {"GbaSramWrite", "--fail-read-after", 5, kBackupFailed},
    {"GbaSramWrite",
     "--fail-read-after",
     22,
     {kWriteDone, kReadError, "Verify failed at 0x", said(boardStopped(0, 32768), kSaveUnchecked)}},
    {"GbaSramWrite", "--short-read", -1, kBackupFailed},
    {"GbaSramWrite",
     "--disconnect-after",
     70,
     {"Start write save...", kWriteError, kBoardGone, said(boardStopped(0, 32768), kSavePartly)}},
    {"GbaSramWrite",
     "--corrupt-write",
     20000,
     {kWriteDone, "Verify failed at 0x4E20.", said(readBackDiffers(20000, 32768), kSavePartly)}},

    {"GbaFlash64Dump",
     "--fail-read-after",
     11,
     {"Start dump save...", kReadError, said(boardStopped(0, 65536), kNothingWritten)}},
    {"GbaFlash64Dump", "--short-read", -1,
     kSaveShort + QStringList{said(boardStopped(0, 65536), kNothingWritten)}},
    {"GbaFlash64Dump",
     "--disconnect-after",
     13,
     {"Start dump save...", kReadError, kBoardGone, said(boardStopped(0, 65536), kNothingWritten)}},

    // Flash saves: the backup read, the first erase poll, then the
    // read-back fail.
    {"GbaFlash64Write", "--fail-read-after", 5, kBackupFailed},
    {"GbaFlash64Write",
     "--fail-read-after",
     34,
     {kEraseStart, kNoEraseAnswer, said(kStoppedErasing, kSavePartly)}},
    {"GbaFlash64Write",
     "--fail-read-after",
     42,
     {kWriteDone, kReadError, "Verify failed at 0x", said(boardStopped(0, 65536), kSaveUnchecked)}},
    {"GbaFlash64Write", "--short-read", -1, kBackupFailed},
    {"GbaFlash64Write",
     "--disconnect-after",
     140,
     {"Start write save...", kWriteError, kBoardGone, said(boardStopped(0, 65536), kSavePartly)}},
    {"GbaFlash64Write", "--never-erase", -1, {kEraseStart, kEraseCanceled}, Ends::Failure, true},
    {"GbaFlash64Write",
     "--ignore-program",
     -1,
     {kWriteDone, "Verify failed at 0x0.", said(readBackDiffers(0, 65536), kSavePartly)}},
    {"GbaFlash64Write",
     "--corrupt-write",
     40000,
     {kWriteDone, "Verify failed at 0x9C40.", said(readBackDiffers(40000, 65536), kSavePartly)}},

    {"GbaFlash128Dump",
     "--fail-read-after",
     19,
     {"Start dump save...", kReadError, said(boardStopped(0, 131072), kNothingWritten)}},
    {"GbaFlash128Dump", "--short-read", -1,
     kSaveShort + QStringList{said(boardStopped(0, 131072), kNothingWritten)}},
    {"GbaFlash128Dump",
     "--disconnect-after",
     21,
     {"Start dump save...", kReadError, kBoardGone,
      said(boardStopped(0, 131072), kNothingWritten)}},

    {"GbaFlash128Write", "--fail-read-after", 10, kBackupFailed},
    {"GbaFlash128Write",
     "--fail-read-after",
     66,
     {kEraseStart, kNoEraseAnswer, said(kStoppedErasing, kSavePartly)}},
    {"GbaFlash128Write",
     "--fail-read-after",
     82,
     {kWriteDone, kReadError, "Verify failed at 0x",
      said(boardStopped(0, 131072), kSaveUnchecked)}},
    {"GbaFlash128Write", "--short-read", -1, kBackupFailed},
    {"GbaFlash128Write",
     "--disconnect-after",
     275,
     {"Start write save...", kWriteError, kBoardGone, said(boardStopped(0, 131072), kSavePartly)}},
    {"GbaFlash128Write", "--never-erase", -1, {kEraseStart, kEraseCanceled}, Ends::Failure, true},
    {"GbaFlash128Write",
     "--ignore-program",
     -1,
     {kWriteDone, "Verify failed at 0x0.", said(readBackDiffers(0, 131072), kSavePartly)}},
    {"GbaFlash128Write",
     "--corrupt-write",
     100000,
     {kWriteDone, "Verify failed at 0x186A0.", said(readBackDiffers(100000, 131072), kSavePartly)}},

    // The small EEPROM arrives in one 512-byte reply, read as a whole
    // sector: half a sector still holds all of it.
    {"GbaEeprom4kDump",
     "--fail-read-after",
     2,
     {"Start dump save...", kReadError, said(boardStopped(0, 512), kNothingWritten)}},
    {"GbaEeprom4kDump", "--short-read", -1, {kSuccess}, Ends::SuccessWithTheRightData},
    {"GbaEeprom4kDump",
     "--disconnect-after",
     3,
     {"Start dump save...", "AN ERROR", kBoardGone, said(boardStopped(0, 512), kNothingWritten)}},

    {"GbaEeprom4kWrite", "--fail-read-after", 2, kBackupFailed},
    {"GbaEeprom4kWrite",
     "--fail-read-after",
     4,
     {kWriteDone, kReadError, "Verify failed at 0x", said(boardStopped(0, 512), kSaveUnchecked)}},
    {"GbaEeprom4kWrite",
     "--short-read",
     -1,
     {"Verify OK.", kSuccess},
     Ends::SuccessWithTheRightData},
    {"GbaEeprom4kWrite",
     "--disconnect-after",
     6,
     {"Start write save...", kWriteError, kBoardGone, said(boardStopped(0, 512), kSavePartly)}},
    {"GbaEeprom4kWrite",
     "--corrupt-write",
     300,
     {kWriteDone, "Verify failed at 0x12C.", said(readBackDiffers(300, 512), kSavePartly)}},

    {"GbaEeprom64kDump",
     "--fail-read-after",
     2,
     {"Start dump save...", kReadError, said(boardStopped(0, 8192), kNothingWritten)}},
    {"GbaEeprom64kDump", "--short-read", -1,
     kSaveShort + QStringList{said(boardStopped(0, 8192), kNothingWritten)}},
    {"GbaEeprom64kDump",
     "--disconnect-after",
     3,
     {"Start dump save...", "AN ERROR", kBoardGone, said(boardStopped(0, 8192), kNothingWritten)}},

    {"GbaEeprom64kWrite", "--fail-read-after", 2, kBackupFailed},
    {"GbaEeprom64kWrite",
     "--fail-read-after",
     4,
     {kWriteDone, kReadError, "Verify failed at 0x", said(boardStopped(0, 8192), kSaveUnchecked)}},
    {"GbaEeprom64kWrite", "--short-read", -1, kBackupFailed},
    {"GbaEeprom64kWrite",
     "--disconnect-after",
     20,
     {"Start write save...", kWriteError, kBoardGone, said(boardStopped(0, 8192), kSavePartly)}},
    {"GbaEeprom64kWrite",
     "--corrupt-write",
     5000,
     {kWriteDone, "Verify failed at 0x1388.", said(readBackDiffers(5000, 8192), kSavePartly)}},

    // The GB flash cartridge: the first erase poll fails; the board goes
    // right after taking the erase command; the read-back fails half-way.
    {"GbFlash",
     "--fail-read-after",
     5,
     {kEraseStart, kNoEraseAnswer, said(kStoppedErasing, kFlashPartly)}},
    {"GbFlash",
     "--fail-read-after",
     13,
     {"Flash ROM finish.", kReadError, "Verify failed at 0x",
      said(boardStopped(114688, 262144), kFlashUnchecked)}},
    {"GbFlash",
     "--short-read",
     -1,
     {"Flash ROM finish.", kReadError, "Verify failed at 0x0.",
      said(boardStopped(0, 262144), kFlashUnchecked)}},
    {"GbFlash",
     "--disconnect-after",
     14,
     {kEraseStart, kNoEraseAnswer, kBoardGone, said(kStoppedErasing, kFlashPartly)}},
    {"GbFlash",
     "--disconnect-after",
     320,
     {"Start flash ROM...", kWriteError, kBoardGone,
      said(boardStopped(131072, 262144), kFlashPartly)}},
    {"GbFlash", "--never-erase", -1, {kEraseStart, kEraseCanceled}, Ends::Failure, true},
    {"GbFlash",
     "--ignore-program",
     -1,
     {"Flash ROM finish.", "Verify failed at 0x0.",
      said(readBackDiffers(0, 262144), kFlashPartly)}},
    {"GbFlash",
     "--corrupt-write",
     150000,
     {"Flash ROM finish.", "Verify failed at 0x249F0.",
      said(readBackDiffers(150000, 262144), kFlashPartly)}},

    // Another program has the board: every operation stops before its
    // first frame.
    {"Info", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbRomDump", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaRomDump", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbSaveDump", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbSaveWrite", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaSramDump", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaSramWrite", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaFlash64Dump", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaFlash64Write", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaFlash128Dump", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaFlash128Write", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaEeprom4kDump", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaEeprom4kWrite", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaEeprom64kDump", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbaEeprom64kWrite", kHeld, -1, kHeldBy, Ends::Refused},
    {"GbFlash", kHeld, -1, kHeldBy, Ends::Refused},

    // Killed once the write to the cartridge has begun, on a board at USB
    // full speed so that the write is still going: the next Info names the
    // cartridge. (The GBA cartridge is the builder's "KAVO TEST", KAVE.)
    {"GbSaveWrite", kKilled, -1, {kSaveUnfinished + "FAULTS ["}, Ends::Unfinished},
    {"GbaSramWrite", kKilled, -1, {kSaveUnfinished + "KAVO_TEST [KAVE"}, Ends::Unfinished},
    {"GbaFlash128Write", kKilled, -1, {kSaveUnfinished + "KAVO_TEST [KAVE"}, Ends::Unfinished},
    {"GbaEeprom64kWrite", kKilled, -1, {kSaveUnfinished + "KAVO_TEST [KAVE"}, Ends::Unfinished},
    {"GbFlash", kKilled, -1, {"Unfinished write: the ROM write to FAULTS ["}, Ends::Unfinished},

    // A full disk: a 512-byte and an 8 KiB save, a larger one, a ROM, and
    // the backup a save write needs first.
    {"GbRomDump", kFullDisk, -1, kDumpNoRoom},
    {"GbSaveDump", kFullDisk, -1, kSaveNoRoom},
    {"GbaEeprom4kDump", kFullDisk, -1, kSaveNoRoom},
    {"GbaEeprom64kDump", kFullDisk, -1, kSaveNoRoom},
    {"GbSaveWrite", kFullDisk, -1, kBackupNoRoom},

    // A mapper script that loops without calling a native: the first Ctrl+C
    // ends it, and a write says what the cartridge holds.
    {"GbRomDump",
     nullptr,
     -1,
     {"Start dump rom...", kLooping, kStoppedRead},
     Ends::Failure,
     false,
     "cpu_dump"},
    {"GbaSramDump",
     nullptr,
     -1,
     {"Start dump save...", kLooping, kStoppedRead},
     Ends::Failure,
     false,
     "save_dump"},
    {"GbaSramWrite",
     nullptr,
     -1,
     {"Start write save...", kLooping, kStoppedSpinning,
      "The cartridge's save may be partly erased or written; the save it held is in the backup"},
     Ends::Failure,
     false,
     "save_write"},
    {"GbFlash",
     nullptr,
     -1,
     {"Start flash ROM...", kLooping, kStoppedSpinning,
      "The flash chip holds the first 0 bytes of the file; the rest of the chip is erased."},
     Ends::Failure,
     false,
     "cpu_flash"},
};

// gtest prints a row as its name, not as raw bytes.
void PrintTo(const FaultCase &c, std::ostream *os) {
    *os << c.operation << " " << (c.fault ? c.fault : "") << (c.loopingEntry ? "looping " : "")
        << (c.loopingEntry ? c.loopingEntry : "");
    if (c.n >= 0)
        *os << " " << c.n;
}

std::string caseName(const ::testing::TestParamInfo<FaultCase> &info) {
    std::string fault;
    bool upper = true;
    const std::string option =
        info.param.fault ? info.param.fault : std::string("--looping-") + info.param.loopingEntry;
    for (const char *c = option.c_str(); *c != '\0'; ++c) {
        if (*c == '_') {
            upper = true;
            continue;
        }
        if (*c == '-') {
            upper = true;
            continue;
        }
        fault.push_back(upper ? static_cast<char>(*c - 'a' + 'A') : *c);
        upper = false;
    }
    std::string name = std::string(info.param.operation) + "_" + fault;
    if (info.param.n >= 0)
        name += std::to_string(info.param.n);
    return name;
}

struct RunResult {
    bool ended = false;
    bool crashed = false;
    int exitCode = -1;
    QStringList lines;
    QString err;
};

// Save writes file a backup and a record of the write first; never into the
// user's own folder.
const QTemporaryDir &dataHome() {
    static const QTemporaryDir folder;
    return folder;
}

// The records of writes the data folder holds.
QStringList writeRecords() {
    return QDir(dataHome().path() + "/kavo/unfinished-writes").entryList(QDir::Files);
}

// Runs kavo-cli to its end, or kRunTimeoutMs. With cancelOn, the first
// SIGINT goes out once stdout shows that line, as a user's Ctrl+C would;
// with kill, a SIGKILL, as a power cut would end it. home: the data folder
// (backups, write records), the matrix's own unless named.
RunResult runCli(const QStringList &arguments, const std::string &drives, const QString &cancelOn,
                 bool kill = false, const QString &home = QString(),
                 const QString &program = KAVO_CLI_PATH) {
    QProcess process;
    testsupport::startCliProcess(process, program, arguments, drives,
                                 home.isEmpty() ? dataHome().path() : home);
    RunResult result;
    QByteArray out;
    if (!cancelOn.isEmpty()) {
        testsupport::readUntil(process, out, cancelOn, kRunTimeoutMs);
        if (process.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(process.processId()), kill ? SIGKILL : SIGINT);
    }
    result.ended = process.waitForFinished(kRunTimeoutMs);
    if (!result.ended) {
        process.kill();
        process.waitForFinished();
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    out += process.readAllStandardOutput();
    result.lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

std::string describe(const RunResult &result, const std::string &boardOutput) {
    return "exit " + std::to_string(result.exitCode) + "\n--- stdout\n" +
           result.lines.join('\n').toStdString() + "\n--- stderr\n" + result.err.toStdString() +
           "--- board\n" + boardOutput;
}

int framesIn(const std::string &log) {
    QFile file(QString::fromStdString(log));
    int frames = 0;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n'))
            frames += line.startsWith("frame ") ? 1 : 0;
    }
    return frames;
}

// kavo-hold-board with the board claimed; it lets go when it is destroyed.
class OtherProgram {
public:
    explicit OtherProgram(const std::string &drives) {
        testsupport::startCliProcess(process_, KAVO_HOLD_BOARD_PATH, {"E"}, drives);
        QByteArray out;
        if (!testsupport::readUntil(process_, out, "holding", 10000))
            throw std::runtime_error("kavo-hold-board: " +
                                     process_.readAllStandardError().toStdString());
    }
    ~OtherProgram() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

private:
    QProcess process_;
};

QStringList filesIn(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What a clean run of an operation costs the board: the scale every fault
// position is measured on.
struct CleanRun {
    int reads = 0;
    int frames = 0;
};

class FaultMatrix : public ::testing::TestWithParam<FaultCase> {
protected:
    // The cartridges: a 256 KiB MBC5 GB ROM with 32 KiB of RAM, a 1 MiB GBA
    // ROM, and the save memory's contents.
    static void SetUpTestSuite() {
        images_ = std::make_unique<QTemporaryDir>();
        testcart::GbCartBuild gb;
        gb.title = "FAULTS";
        gb.cartType = 0x1B; // MBC5+RAM+BATTERY
        gb.romSizeCode = 0x03;
        gb.ramSizeCode = 0x03;
        ASSERT_TRUE(testcart::writeFile(image("cart.gb"), testcart::buildGbRom(gb)));
        testcart::GbaCartBuild gba;
        gba.romSize = 1u << 20;
        ASSERT_TRUE(testcart::writeFile(image("cart.gba"), testcart::buildGbaRom(gba)));
    }
    static void TearDownTestSuite() {
        cleanRuns_.clear();
        images_.reset();
    }

    static std::string image(const std::string &name) {
        return images_->filePath(QString::fromStdString(name)).toStdString();
    }

    // What the cartridge's save memory holds before a run; different from a
    // save write's input, so that a write that did not happen shows.
    static std::vector<uint8_t> cartridgeSave(const Operation &op) {
        return testcart::buildSaveImage(op.saveSize, 5);
    }

    // What an operation that writes to the cartridge writes: the GB ROM to
    // the flash cartridge, a save image unlike the cartridge's own to a save.
    static std::vector<uint8_t> inputFile(const Operation &op) {
        return op.board == Board::GbFlash ? testcart::readFile(image("cart.gb"))
                                          : testcart::buildSaveImage(op.saveSize, 9);
    }

    // `saveFile`: the board's --save file, set up with cartridgeSave().
    static std::vector<std::string> boardArguments(const Operation &op,
                                                   const std::string &saveFile) {
        std::vector<std::string> args;
        switch (op.board) {
        case Board::Gb:
            args = {"--gb", image("cart.gb")};
            break;
        case Board::Gba:
            args = {"--gba", image("cart.gba"), "--save-type", op.saveType};
            break;
        case Board::GbFlash:
            args = {"--gb-flash", "256K", "--flash-width", "8"};
            break;
        }
        if (op.saveSize > 0)
            args.insert(args.end(), {"--save", saveFile});
        args.insert(args.end(), {"--erase-ms", "20"});
        return args;
    }

    static QStringList commandLine(const Operation &op, const std::string &file) {
        QStringList arguments = op.command;
        arguments.replaceInStrings(QRegularExpression("^FILE$"), QString::fromStdString(file));
        return arguments;
    }

    // The operation once without a fault, its board logging every read and
    // frame: it must succeed, and its counts tell whether a row's fault
    // position still falls inside the operation.
    static const CleanRun &cleanRun(const Operation &op) {
        auto found = cleanRuns_.find(op.name);
        if (found != cleanRuns_.end())
            return found->second;
        QTemporaryDir work;
        const std::string save = work.filePath("cart.sav").toStdString();
        const std::string log = work.filePath("board.log").toStdString();
        const std::string file = work.filePath("user.file").toStdString();
        if (op.saveSize > 0 && !testcart::writeFile(save, cartridgeSave(op)))
            throw std::runtime_error("cannot write " + save);
        if (op.file == FileRole::Input && !testcart::writeFile(file, inputFile(op)))
            throw std::runtime_error("cannot write " + file);
        std::vector<std::string> args = boardArguments(op, save);
        args.insert(args.end(), {"--log", log});
        RunResult result;
        {
            testcart::BoardMount board(args);
            result = runCli(commandLine(op, file), board.drivesEntry(), QString());
            board.unmount();
        }
        if (result.exitCode != 0)
            throw std::runtime_error(std::string(op.name) + " fails without a fault:\n" +
                                     result.lines.join('\n').toStdString());
        CleanRun counts;
        const QByteArray text = [&] {
            QFile f(QString::fromStdString(log));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith("usb read "))
                ++counts.reads;
            else if (line.startsWith("frame "))
                ++counts.frames;
        }
        return cleanRuns_.emplace(op.name, counts).first->second;
    }

    // One run against a freshly mounted board. `existing`: bytes already in
    // the output file, or nothing for no file.
    void runCase(const std::vector<uint8_t> *existing) {
        const FaultCase &c = GetParam();
        const Operation &op = operation(c.operation);
        const std::string fault = c.fault ? c.fault : "";
        const bool fullDisk = fault == kFullDisk;
        testsupport::FullDisk disk;
        QTemporaryDir temporary;
        QTemporaryDir cartridge; // the board's save file, apart from the user's files
        ASSERT_TRUE(temporary.isValid() && cartridge.isValid());
        ASSERT_TRUE(!fullDisk || disk.mounted()) << disk.skipReason();
        const QDir work(fullDisk ? QString::fromStdString(disk.dir()) : temporary.path());
        const QString dataFolder = fullDisk ? work.filePath("data") : QString();
        if (fullDisk) {
            ASSERT_TRUE(work.mkpath("data/kavo/backups"));
        }
        const std::string file = work.filePath("user.file").toStdString();
        const std::string save = cartridge.filePath("cart.sav").toStdString();
        const std::vector<uint8_t> saveBefore = cartridgeSave(op);
        if (op.saveSize > 0) {
            ASSERT_TRUE(testcart::writeFile(save, saveBefore));
        }
        std::vector<uint8_t> before;
        if (op.file == FileRole::Input)
            before = inputFile(op);
        else if (existing != nullptr)
            before = *existing;
        const bool fileThere = op.file == FileRole::Input || existing != nullptr;
        if (fileThere) {
            ASSERT_TRUE(testcart::writeFile(file, before));
        }
        if (fullDisk) {
            ASSERT_TRUE(disk.fill());
        }
        const QStringList filesBefore = filesIn(work.path());

        std::vector<std::string> args = boardArguments(op, save);
        const std::string log = cartridge.filePath("board.log").toStdString();
        QString stopOn = c.loopingEntry ? kLooping : c.cancelAtErase ? kEraseStart : QString();
        if (fault == kHeld) {
            args.insert(args.end(), {"--log", log});
        } else if (fault == kKilled) {
            args.insert(args.end(), {"--usb", "full"});
            stopOn = op.board == Board::GbFlash ? "Start flash ROM..." : "Start write save...";
        } else {
            if (!fullDisk && c.fault != nullptr)
                args.push_back(c.fault);
            if (c.n >= 0)
                args.push_back(std::to_string(c.n));
        }
        QTemporaryDir programDir;
        const QString program =
            c.loopingEntry ? loopingProgram(programDir, c.loopingEntry) : QString(KAVO_CLI_PATH);
        ASSERT_FALSE(program.isEmpty());
        testcart::BoardMount board(args);
        std::unique_ptr<OtherProgram> other;
        if (fault == kHeld)
            other = std::make_unique<OtherProgram>(board.drivesEntry());
        const RunResult result = runCli(commandLine(op, file), board.drivesEntry(), stopOn,
                                        fault == kKilled, dataFolder, program);
        // What the next Info says after a killed run; then its record is
        // cleared away, so that no later row finds it.
        RunResult info;
        if (c.ends == Ends::Unfinished) {
            info = runCli({"info"}, board.drivesEntry(), QString());
            for (const QString &record : writeRecords())
                QFile::remove(dataHome().path() + "/kavo/unfinished-writes/" + record);
        }
        other.reset();
        const std::string unmounted = board.unmount();
        const std::string told = describe(result, board.boardOutput());

        ASSERT_TRUE(result.ended) << "kavo-cli did not end within " << kRunTimeoutMs << " ms\n"
                                  << told;
        // The board was the one that failed; it was still unmounted cleanly.
        // A run killed between writing a command and syncing it leaves the
        // board data it never saw: the kill's doing, not the program's.
        const bool killedMidCommand =
            c.ends == Ends::Unfinished && unmounted.find("never synced") != std::string::npos;
        if (!killedMidCommand) {
            EXPECT_EQ(unmounted, "") << told;
        }
        if (c.ends == Ends::Unfinished) {
            EXPECT_TRUE(result.crashed) << "the write ended before the kill\n" << told;
            EXPECT_TRUE(testsupport::showsInOrder(info.lines.mid(0, 1), c.account))
                << "Info after the kill:\n"
                << describe(info, board.boardOutput());
            EXPECT_EQ(filesIn(work.path()), filesBefore) << told;
            EXPECT_EQ(testcart::readFile(file), before) << "the user's file was changed";
            return;
        }
        ASSERT_FALSE(result.crashed) << told;
        EXPECT_TRUE(testsupport::showsInOrder(result.lines, c.account))
            << "expected, in order: " << c.account.join(" | ").toStdString() << "\n"
            << told;
        // A write that reported, however it ended, leaves no record of itself.
        EXPECT_EQ(writeRecords(), QStringList()) << told;
        if (c.ends == Ends::Refused) {
            EXPECT_EQ(result.exitCode, 1) << told;
            EXPECT_EQ(framesIn(log), 0) << told;
            EXPECT_EQ(filesIn(work.path()), filesBefore) << told;
            if (fileThere) {
                EXPECT_EQ(testcart::readFile(file), before) << "the user's file was changed";
            }
            if (op.saveSize > 0) {
                EXPECT_EQ(testcart::readFile(save), saveBefore) << "the save was changed";
            }
            return;
        }

        if (c.ends == Ends::SuccessWithTheRightData) {
            EXPECT_EQ(result.exitCode, 0) << told;
            if (op.file == FileRole::Output) {
                EXPECT_EQ(testcart::readFile(file), saveBefore) << "the dump is not the save";
            } else {
                EXPECT_EQ(testcart::readFile(save), before) << "the cartridge lacks the file";
            }
            return;
        }

        EXPECT_EQ(result.exitCode, 1) << told;
        if (op.file != FileRole::None) {
            ASSERT_GE(result.lines.size(), 2) << told;
            EXPECT_EQ(result.lines.mid(result.lines.size() - 2),
                      QStringList({kOperationFailure, kRule}))
                << told;
        }
        // A board that answers with an error is not a board that is gone.
        const QString goneLine = op.file == FileRole::None ? kInfoBoardGone : kBoardGone;
        if (!c.account.contains(goneLine)) {
            EXPECT_FALSE(result.lines.contains(goneLine)) << told;
        }

        EXPECT_EQ(filesIn(work.path()), filesBefore) << told;
        if (fileThere) {
            EXPECT_EQ(testcart::readFile(file), before) << "the user's file was changed";
        }
        // Reading never changes the cartridge's save.
        if (op.saveSize > 0 && op.file == FileRole::Output) {
            EXPECT_EQ(testcart::readFile(save), saveBefore) << "a read changed the save";
        }
        if (fullDisk) {
            // The system's reason, and for a write no byte sent without its
            // backup.
            const QString reason = QString::fromStdString(testsupport::noSpaceReason());
            EXPECT_FALSE(result.lines.filter(reason).isEmpty()) << told;
            if (op.saveSize > 0) {
                EXPECT_EQ(testcart::readFile(save), saveBefore) << "the save was written";
            }
            EXPECT_EQ(filesIn(work.filePath("data/kavo/backups")), QStringList()) << told;
        }
    }

    // A copy of kavo-cli in dir, beside copies of its mapper scripts in
    // which `entry` loops for ever without calling a native (the later
    // definition wins); empty when the copy could not be made.
    static QString loopingProgram(const QTemporaryDir &dir, const char *entry) {
        const QString program = dir.filePath("kavo-cli");
        const QDir scripts(QFileInfo(KAVO_CLI_PATH).dir().filePath("mapper"));
        if (!QFile::copy(KAVO_CLI_PATH, program) || !QDir(dir.path()).mkdir("mapper"))
            return {};
        const QByteArray loop = QString("\nfunction %1(h, a, b) {\n    print(\"%2\");\n"
                                        "    local spins = 0;\n    while (true) {\n"
                                        "        spins++;\n    }\n}\n")
                                    .arg(entry, kLooping)
                                    .toUtf8();
        for (const QString &name : scripts.entryList({"*.nut"}, QDir::Files)) {
            QFile from(scripts.filePath(name));
            QFile to(dir.filePath("mapper/" + name));
            if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly) ||
                to.write(from.readAll() + loop) < 0)
                return {};
        }
        return program;
    }

    static std::unique_ptr<QTemporaryDir> images_;
    static std::map<std::string, CleanRun> cleanRuns_;
};

std::unique_ptr<QTemporaryDir> FaultMatrix::images_;
std::map<std::string, CleanRun> FaultMatrix::cleanRuns_;

TEST_P(FaultMatrix, EndsHonestly) {
    const FaultCase &c = GetParam();
    const Operation &op = operation(c.operation);
    if (c.fault != nullptr && c.fault == std::string(kFullDisk)) {
        const testsupport::FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason();
    }
    // A position past the operation's last read or frame tests nothing: the
    // code moved, and the row's position must be measured again.
    const std::string fault = c.fault ? c.fault : "";
    if (fault == "--fail-read-after" || fault == "--disconnect-after") {
        const CleanRun &clean = cleanRun(op);
        const bool reads = fault == "--fail-read-after";
        ASSERT_LT(c.n, reads ? clean.reads : clean.frames)
            << c.operation << " takes " << (reads ? clean.reads : clean.frames)
            << (reads ? " reads" : " frames")
            << " without a fault; measure the row's position again from a clean run's "
               "kavo-board --log";
    }
    {
        SCOPED_TRACE("no file there before");
        runCase(nullptr);
    }
    if (op.file == FileRole::Output) {
        SCOPED_TRACE("an older file in its place");
        const std::vector<uint8_t> older = testcart::buildSaveImage(4096, 3);
        runCase(&older);
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, FaultMatrix, ::testing::ValuesIn(kCases), caseName);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
