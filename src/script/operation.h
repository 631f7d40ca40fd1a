// What a mapper script's run sees of the operation: its parameters, the
// buffer the natives fill or drain, and where its lines and progress go.
// Kept free of threads and signals so that the script layer serves any
// front end and a test can drive it directly.
#pragma once

#include "script/transfer_buffer.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

// 4 for GBA plus the kind; odd codes move a file into the cartridge.
enum OperationCode : int {
    OpGbDumpRom = 0,
    OpGbFlashRom = 1,
    OpGbDumpSave = 2,
    OpGbWriteSave = 3,
    OpGbaDumpRom = 4,
    OpGbaFlashRom = 5,
    OpGbaDumpSave = 6,
    OpGbaWriteSave = 7,
};

// Where a run's log lines and progress go.
class OperationReport {
public:
    virtual ~OperationReport() = default;
    virtual void logLine(const QString &text) = 0;
    virtual void progress(int done, int total) = 0;
};

// The erase wait's sense of time. The wait polls a chip that gives no
// completion signal, for as long as the user lets it; tests step this
// clock instead of sleeping.
struct WaitClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
};

WaitClock systemWaitClock();

// How a step of a run meets a stop request from a front end (kavo-cli's
// first SIGINT or SIGTERM, the window being closed). The window's Cancel is
// not one: it acts in the erase waits alone.
enum class StopRule {
    // Reads end between two transfers: nothing they read is kept.
    BetweenTransfers,
    // A flash program ends before it starts a new 16 KiB bank: the chip
    // then holds whole banks of the file, and the line says how many bytes.
    BetweenBanks,
    // Carried to its end: a save written halfway is a save lost.
    Never,
};

// How a stop request ended the run, if it did.
enum class StopTaken {
    None,
    // At a transfer (or, in a read, at any line of the script).
    AtTransfer,
    // The script ran on without moving data; no transfer would have come.
    ScriptSpinning,
    // An erase wait, at its next poll.
    EraseWait,
};

// What made a step fail on the board's side, where something did; a
// failure with none of these is the mapper script's own.
enum class RunFault {
    None,
    // A read of the cartridge that the board did not deliver whole.
    BoardRead,
    // A write to the cartridge (or a bank switch) that the board did not take.
    BoardWrite,
    // The board stopped answering the polls of an erase wait.
    EraseWait,
    // What was written reads back different.
    ReadBackDiffers,
    // The window's Cancel ended an erase wait: no fault, the user's choice.
    Canceled,
};

struct OperationContext {
    int operation = OpGbDumpRom;
    int romSize = 0;
    int ramSize = 0;
    int gbaRamType = 0;
    int flash16Bit = 0;
    bool verify = false;
    QString scriptPath;
    TransferBuffer buffer;
    // Bytes moved between the board and the buffer, in both directions.
    int transferred = 0;
    // Reads that end at or below this buffer position are counted but not
    // fetched: a write's closing check reads back only its last block.
    int fetchFrom = 0;
    // A GB save read or write that also moves the cartridge's clock: its
    // registers follow the RAM image in the buffer, and the script's
    // clock_dump or clock_write moves them after the RAM.
    bool cartClock = false;

    // Reads that check or keep what the cartridge holds rather than move the
    // data the user asked for. Counted in `transferred` too; the transfer
    // line shows them apart so the rate is that of the data. `backup` is
    // for a copy of the save taken before a write changes it.
    struct ReadTally {
        int bytes = 0;
        int64_t nanoseconds = 0;
    };
    ReadTally verified;
    ReadTally backup;
    // Time spent waiting for a chip erase, when no bytes move.
    int64_t eraseWaitNanoseconds = 0;
    // Told of every read that delivered the bytes of buffer[from, from + size),
    // in the order they arrive, with where they landed (in the buffer, or in
    // `landing`); may be left empty.
    std::function<void(size_t from, const uint8_t *data, size_t size)> received;
    // While set, reads land here, each at its start, and not in the buffer:
    // an image read again is compared with the first read as it arrives
    // (`received`), and the buffer keeps the first read. A read longer than
    // the landing is made in pieces of its size.
    TransferBuffer *landing = nullptr;
    // Asked after each whole read of an image by an operation that may read
    // it again (OperationRow::rereads); true reads it again with the same
    // entry point and size. May be left empty: the image is read once.
    std::function<bool()> readAgain;

    // The window's Cancel, read by the erase waits alone; may be left empty.
    std::function<bool()> cancelRequested;
    // A front end's request to end the run early (see StopRule), separate
    // from Cancel; may be left empty.
    std::function<bool()> stopRequested;
    // Set by the runner for each step.
    StopRule stopRule = StopRule::BetweenTransfers;
    StopTaken stopTaken = StopTaken::None;
    // Set once a step carried to its end saw a stop request and said so.
    bool stopDeferred = false;
    // Set once the first step that changes the cartridge began.
    bool writeBegun = false;
    // Set once a stop unwound the script engine mid-call (ScriptStopped).
    bool scriptAbandoned = false;
    // The first fault of the run, at which byte of how many (the size of
    // the step's data); the front end puts it into words.
    struct FaultAt {
        RunFault kind = RunFault::None;
        int at = 0;
        int of = 0;
        // Met by the read-back after the whole write: the data went out.
        bool duringCheck = false;
    };
    FaultAt fault;
    // Script lines and calls run, while a stop is pending, since the last
    // transfer: the sign of a script that will never reach one.
    int64_t linesSinceTransfer = 0;
    OperationReport *report = nullptr;
    WaitClock clock = systemWaitClock();
    // How long after an erase started the erase wait first looks; then it
    // looks once a second. The window waits the full second even for a
    // blank chip.
    std::chrono::milliseconds firstErasePoll{1000};

    // The first fault is the one that ended the step; later ones follow
    // from it (a failed read makes the read-back differ).
    void noteFault(RunFault kind, int at, int of) {
        if (fault.kind == RunFault::None)
            fault = {kind, at, of, false};
    }
    bool cancelled() const { return cancelRequested && cancelRequested(); }
    bool stopping() const { return stopRequested && stopRequested(); }
    void say(const QString &text) const {
        if (report)
            report->logLine(text);
    }
    void setProgress(int done, int total) const {
        // Steps after the sized transfer (the clock) must not count past
        // the end.
        if (report)
            report->progress(total > 0 && done > total ? total : done, total);
    }
};
