#include "script/runner.h"

#include "cart/gba_save_type.h"
#include "device/bus_access.h"
#include "device/frames.h"
#include "device/transfers.h"
#include "script/natives.h"
#include "script/operation.h"
#include "script/operation_table.h"
#include "script/script.h"

#include <sqstdio.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The natives by the names the scripts call them, in their GB/GBC and GBA
// variants; null where a system has none.
struct NativeByName {
    const char *name;
    SQFUNCTION gb;
    SQFUNCTION gba;
};

constexpr NativeByName kNatives[] = {
    {"cpu_read", nativeGbCpuRead, nativeGbaCpuRead},
    {"cpu_write", nativeCpuWrite, nullptr},
    {"ram_read", nullptr, nativeRamRead},
    {"ram_write", nativeGbRamWrite, nativeGbaRamWrite},
    {"ram_erase", nullptr, nativeRamErase},
    {"rom_write", nativeRomWrite, nullptr},
    {"rom_flash_cfg", nativeRomFlashCfg, nullptr},
};

} // namespace

SQFUNCTION nativeNamed(const char *name, bool gba) {
    for (const NativeByName &native : kNatives) {
        if (std::strcmp(native.name, name) == 0) {
            return gba ? native.gba : native.gb;
        }
    }
    return nullptr;
}

namespace {

// Runner texts are translated in the generic object context.
void say(const OperationContext *context, const QString &text) {
    context->say(text);
}

enum class EraseTarget { GbRom, GbaSave };

// Polling this long without the chip reading erased earns one line: a chip
// that never will (a plain ROM cartridge, a chip that refused) would
// otherwise hold the run without a word, and only Cancel ends it.
constexpr auto kSlowEraseNotice = std::chrono::seconds(30);

// A chip erase gives no completion signal: the only sign is that the first
// byte reads 0xFF. Polls (the first time after firstErasePoll, then once a
// second) until it does, or the user cancels,
// or a front end asks the run to stop.
// A poll the board does not answer ends the wait as a failure: with the
// board gone it would otherwise read "not yet" forever.
bool pollUntilErased(OperationContext *context, EraseTarget target) {
    const auto start = context->clock.now();
    bool noticed = false;
    for (std::chrono::milliseconds pause = context->firstErasePoll;;
         pause = std::chrono::seconds(1)) {
        context->clock.sleep(pause);
        uint8_t probe[10] = {};
        const bool answered = target == EraseTarget::GbRom
                                  ? busAccess().gbRead(0, probe, 1) == 1
                                  : readGbaSram(0, probe, sizeof probe) == int(sizeof probe);
        if (!answered) {
            context->noteFault(RunFault::EraseWait, 0, 0);
            say(context, QObject::tr("The board did not answer while waiting for the erase."));
            return false;
        }
        if (probe[0] == 0xFF) {
            return true;
        }
        // The window's Cancel ends the wait without a line of the runner's;
        // a front end's stop request says what it left.
        if (context->cancelled()) {
            context->noteFault(RunFault::Canceled, 0, 0);
            return false;
        }
        if (context->stopping()) {
            context->stopTaken = StopTaken::EraseWait;
            say(context, QObject::tr("Erase canceled: the chip may be partly erased."));
            return false;
        }
        if (!noticed && context->clock.now() - start >= kSlowEraseNotice) {
            noticed = true;
            say(context, QObject::tr("The chip still does not read erased after 30 s. Cancel "
                                     "ends the wait."));
        }
    }
}

// No bytes move while the chip erases: a total of 0 tells the front end to
// show that it is busy rather than a bar standing still, and the wait is
// kept out of the transfer rate.
bool awaitErase(OperationContext *context, EraseTarget target) {
    context->setProgress(0, 0);
    QElapsedTimer waited;
    waited.start();
    const bool erased = pollUntilErased(context, target);
    context->eraseWaitNanoseconds += waited.nsecsElapsed();
    return erased;
}

bool callEntry(HSQUIRRELVM vm, OperationContext *context, const char *name, int32_t a, int32_t b) {
    return SQ_SUCCEEDED(callScriptEntry(vm, name, context, {a, b}));
}

// A script that moved less (or more) than the size asked leaves part of
// the image as zeros, or part of the cartridge unwritten, without an error.
bool movedAll(const OperationContext *context, int movedBefore, int asked) {
    const int moved = context->transferred - movedBefore;
    if (moved == asked) {
        return true;
    }
    say(context, QObject::tr("The script moved %1 bytes of the %2 asked.").arg(moved).arg(asked));
    return false;
}

// One pass of a script entry over a whole region (called with its size
// twice), between its start and finish lines; it must move every byte.
bool runPass(HSQUIRRELVM vm, OperationContext *context, const char *entry, int32_t size,
             const QString &start, const QString &finish) {
    say(context, start);
    const int before = context->transferred;
    const bool ok = callEntry(vm, context, entry, size, size);
    if (context->stopTaken != StopTaken::None) {
        return false; // the step did not finish; the caller says what it left
    }
    say(context, finish);
    return ok && movedAll(context, before, size);
}

// The line a stop request leaves where the step that took it has none of
// its own. Returns false, the run's outcome.
bool sayStopped(const OperationContext *context) {
    const OperationRow *row = operationRow(context->operation);
    if (row != nullptr && !row->writesCartridge) {
        say(context, QObject::tr("Stopped on request: the read ended early; no file was written."));
    } else if (!context->writeBegun) {
        say(context, QObject::tr("Stopped on request: nothing was written to the cartridge."));
    } else if (context->stopTaken == StopTaken::ScriptSpinning) {
        say(context, QObject::tr("Stopped on request: the mapper script ran on without moving any "
                                 "data."));
    }
    return false;
}

bool readPass(HSQUIRRELVM vm, OperationContext *context, const char *entry, int32_t size,
              const QString &start, const QString &finish) {
    if (runPass(vm, context, entry, size, start, finish)) {
        return true;
    }
    return context->stopTaken == StopTaken::None ? false : sayStopped(context);
}

// Reads the image again with the same entry point and size for as long as
// the run asks (readAgain). The run points the reads at its landing and
// compares them as they arrive; the buffer keeps the first read. Counted as
// verification: the rate shown is that of the first read.
bool readAgainWhileAsked(HSQUIRRELVM vm, OperationContext *context, const char *entry,
                         int32_t size) {
    while (context->readAgain && context->readAgain()) {
        const int movedBefore = context->transferred;
        context->transferred = 0;
        QElapsedTimer timer;
        timer.start();
        const bool ok = callEntry(vm, context, entry, size, size);
        context->verified.nanoseconds += timer.nsecsElapsed();
        const int moved = context->transferred;
        context->verified.bytes += moved;
        context->transferred = movedBefore + moved;
        if (context->stopTaken != StopTaken::None) {
            return sayStopped(context);
        }
        if (!ok) {
            return false;
        }
        if (moved != size) {
            say(context,
                QObject::tr("The script moved %1 bytes of the %2 asked.").arg(moved).arg(size));
            return false;
        }
    }
    return true;
}

// An integer the script sets at its top level, or fallback.
SQInteger scriptInteger(HSQUIRRELVM vm, const char *name, SQInteger fallback) {
    const SQInteger top = sq_gettop(vm);
    SQInteger value = fallback;
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    if (SQ_SUCCEEDED(sq_get(vm, -2)) && sq_gettype(vm, -1) == OT_INTEGER) {
        sq_getinteger(vm, -1, &value);
    }
    sq_settop(vm, top);
    return value;
}

// Whether the script defines a function of that name.
bool scriptDefines(HSQUIRRELVM vm, const char *name) {
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    const bool found = SQ_SUCCEEDED(sq_get(vm, -2)) && sq_gettype(vm, -1) == OT_CLOSURE;
    sq_settop(vm, top);
    return found;
}

// The clock registers of a cartridge with a clock (MBC3 + timer).
constexpr int kClockRegisters = 5;

// Moves the clock registers, which the buffer holds after the RAM image,
// through the script's clock entry. A script without one (a controller
// chosen by hand that knows no clock) leaves the clock out and says so.
bool moveClock(HSQUIRRELVM vm, OperationContext *context, const char *entry) {
    if (!scriptDefines(vm, entry)) {
        say(context, QObject::tr("The mapper script has no clock: the cartridge's clock is left "
                                 "out."));
        context->cartClock = false;
        return true;
    }
    // After a read-back `transferred` counts bytes moved, not a buffer
    // position.
    const int movedBefore = context->transferred;
    context->transferred = context->ramSize;
    const bool ok = callEntry(vm, context, entry, kClockRegisters, kClockRegisters);
    const int moved = context->transferred - context->ramSize;
    context->transferred = movedBefore + moved;
    if (!ok) {
        return false;
    }
    if (moved != kClockRegisters) {
        say(context, QObject::tr("The script moved %1 bytes of the %2 asked.")
                         .arg(moved)
                         .arg(kClockRegisters));
        return false;
    }
    return true;
}

// The most a write reads back when the user did not ask for verification.
constexpr int kTailBlock = 0x1000;

// Reads back bytes [from, size) of what was just written through the
// script's own dump entry into a second buffer and compares. Reads below
// `from` are skipped, the bank switches around them are not. The written
// data stay in the context's buffer; `transferred` ends as the count of
// every byte moved, both ways. A script may set `save_compare_mask` for
// saves whose cells keep fewer than eight bits.
bool compareReadBack(HSQUIRRELVM vm, OperationContext *context, const char *dumpEntry, int32_t size,
                     int32_t from, bool sayOk) {
    const auto mask = static_cast<uint8_t>(
        context->operation == OpGbWriteSave ? scriptInteger(vm, "save_compare_mask", 0xFF) : 0xFF);
    TransferBuffer other(context->buffer.size(), 0);
    context->buffer.swap(other); // the natives now fill a cleared buffer
    const int movedBefore = context->transferred;
    context->transferred = 0;
    context->fetchFrom = from;
    QElapsedTimer timer;
    timer.start();
    const bool faultBefore = context->fault.kind != RunFault::None;
    const bool readOk = callEntry(vm, context, dumpEntry, size, size);
    if (!faultBefore && context->fault.kind != RunFault::None) {
        context->fault.duringCheck = true;
    }
    context->verified.nanoseconds += timer.nsecsElapsed();
    const size_t readCount = static_cast<size_t>(context->transferred);
    context->fetchFrom = 0;
    context->buffer.swap(other); // written data back; `other` holds what was read
    const int readBack = std::max(0, context->transferred - from);
    context->verified.bytes += readBack;
    context->transferred = movedBefore + readBack;

    const size_t expected = std::min(static_cast<size_t>(size), context->buffer.size());
    // A read that failed or stopped early fails where it stopped, unless a
    // difference comes first.
    const size_t compared = std::min(readCount, expected);
    size_t failedAt = std::min(static_cast<size_t>(from), compared);
    while (failedAt < compared && ((context->buffer[failedAt] ^ other[failedAt]) & mask) == 0) {
        ++failedAt;
    }
    if (readOk && failedAt == expected) {
        if (sayOk) {
            say(context, QObject::tr("Verify OK."));
        }
        return true;
    }
    context->noteFault(RunFault::ReadBackDiffers, static_cast<int>(failedAt), size);
    say(context, QObject::tr("Verify failed at 0x%1.")
                     .arg(QString::number(static_cast<qulonglong>(failedAt), 16).toUpper()));
    return false;
}

// Every write ends with a read-back: the whole range with verification on,
// else its last block. A board gone mid-write or a chip that ignored its
// program commands reports no error of its own.
bool checkWritten(HSQUIRRELVM vm, OperationContext *context, const char *dumpEntry, int32_t size) {
    if (context->verify) {
        return compareReadBack(vm, context, dumpEntry, size, 0, true);
    }
    return compareReadBack(vm, context, dumpEntry, size, std::max(0, size - kTailBlock), false);
}

bool writeSave(HSQUIRRELVM vm, OperationContext *context, const OperationRow &row) {
    // From the first byte to the clock and the check, the write goes on
    // whatever a front end asks: a save written halfway is a save lost.
    context->writeBegun = true;
    context->stopRule = StopRule::Never;
    // The clock is set once the save is in place: a failed save write
    // leaves it as it was.
    const bool ok =
        runPass(vm, context, row.entries[0], context->ramSize, QObject::tr("Start write save..."),
                QObject::tr("Write save finish.")) &&
        checkWritten(vm, context, row.checkEntry, context->ramSize) &&
        (!context->cartClock || moveClock(vm, context, "clock_write"));
    return ok || (context->stopTaken != StopTaken::None && sayStopped(context));
}

// A GB flash write: erase, wait for the chip to read erased, program, check.
bool flashRom(HSQUIRRELVM vm, OperationContext *context, const OperationRow &row) {
    say(context, QObject::tr("Start erase flash chip..."));
    context->writeBegun = true;
    context->stopRule = StopRule::BetweenBanks;
    // A refused or missing erase does not end the write: the wait below
    // ends when the chip reads erased (a blank one at once), on Cancel, or
    // when the board stops answering.
    callEntry(vm, context, row.entries[0], context->romSize, context->flash16Bit);
    if (context->stopTaken != StopTaken::None) {
        sayStopped(context);
        say(context, QObject::tr("Erase canceled: the chip may be partly erased."));
        return false;
    }
    if (!awaitErase(context, EraseTarget::GbRom)) {
        return false;
    }
    say(context, QObject::tr("Erase flash chip finish."));
    say(context, QObject::tr("Start flash ROM..."));
    const int before = context->transferred;
    // Each bank's select rides in the same command write as its program
    // frames: one round trip per bank instead of two.
    holdBusWrites();
    const bool programmed =
        callEntry(vm, context, row.entries[1], context->romSize, context->romSize);
    const bool released = releaseBusWrites() != 0;
    if (context->stopTaken != StopTaken::None) {
        if (context->stopTaken == StopTaken::AtTransfer) {
            say(context, QObject::tr("Stopped on request between two banks."));
        } else {
            sayStopped(context);
        }
        say(context, QObject::tr("The flash chip holds the first %1 bytes of the file; the rest "
                                 "of the chip is erased.")
                         .arg(context->transferred - before));
        return false;
    }
    say(context, QObject::tr("Flash ROM finish."));
    if (!released) {
        context->noteFault(RunFault::BoardWrite, context->transferred, context->romSize);
    }
    if (!(released && programmed && movedAll(context, before, context->romSize))) {
        return false;
    }
    context->stopRule = StopRule::BetweenTransfers;
    if (checkWritten(vm, context, row.checkEntry, context->romSize)) {
        return true;
    }
    if (context->stopTaken != StopTaken::None) {
        say(context, QObject::tr("Stopped on request during the check: the flash chip holds the "
                                 "whole file, not checked to its end."));
    }
    return false;
}

} // namespace

bool runOperationScript(OperationContext *context) {
    const OperationRow *row = operationRow(context->operation);
    if (row == nullptr || !row->runnable()) {
        say(context, QObject::tr("Unknow operate!"));
        return false;
    }
    HSQUIRRELVM vm = createScriptVm(context);
    // Writes also get the read native their check reads back with.
    for (const char *name : row->natives) {
        if (name != nullptr) {
            registerNative(vm, name, nativeNamed(name, row->gba));
        }
    }
    if (row->readBackNative != nullptr) {
        registerNative(vm, row->readBackNative, nativeNamed(row->readBackNative, row->gba));
    }
    const bool ok = dispatchOperation(vm, context);
    closeScriptVm(vm, context);
    return ok;
}

bool dispatchOperation(HSQUIRRELVM vm, OperationContext *context) {
    // Until a step that writes says otherwise, a stop request ends the
    // script at once: nothing has been written.
    context->stopRule = StopRule::BetweenTransfers;
    const QByteArray path = context->scriptPath.toLocal8Bit();
    if (SQ_FAILED(runScriptFile(vm, context, path.constData()))) {
        if (context->stopTaken != StopTaken::None) {
            return sayStopped(context);
        }
        say(context, QObject::tr("dump core script error\n"));
        return false;
    }

    const OperationRow *row = operationRow(context->operation);
    if (row == nullptr || !row->runnable()) {
        return false;
    }
    if (!row->writesCartridge && row->medium == Medium::Rom) {
        return readPass(vm, context, row->entries[0], context->romSize,
                        QObject::tr("Start dump rom..."), QObject::tr("Dump rom finish.")) &&
               readAgainWhileAsked(vm, context, row->entries[0], context->romSize);
    }
    if (!row->writesCartridge) {
        // The clock is read once: its seconds move between two reads.
        if (!readPass(vm, context, row->entries[0], context->ramSize,
                      QObject::tr("Start dump save..."), QObject::tr("Dump save finish.")) ||
            !readAgainWhileAsked(vm, context, row->entries[0], context->ramSize)) {
            return false;
        }
        return !context->cartClock || moveClock(vm, context, "clock_dump") ||
               (context->stopTaken != StopTaken::None && sayStopped(context));
    }
    if (row->medium == Medium::Rom) {
        return flashRom(vm, context, *row);
    }
    // A GBA FLASH save takes no write before its chip is erased.
    if (row->gba && context->gbaRamType == GbaSaveFlash) {
        say(context, QObject::tr("Start erase flash chip..."));
        context->writeBegun = true;
        if (eraseGbaSave() == 0) {
            context->noteFault(RunFault::BoardWrite, 0, context->ramSize);
            say(context, QObject::tr("Erase flash chip failed."));
            return false;
        }
        if (!awaitErase(context, EraseTarget::GbaSave)) {
            return false;
        }
        say(context, QObject::tr("Erase flash chip finish."));
    }
    return writeSave(vm, context, *row);
}
