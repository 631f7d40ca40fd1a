// One operation from start to end: board, bus mode, buffer, input file,
// mapper script, output file, and exactly one outcome.
#include "worker/famicom_thread.h"

#include "cart/declared_sizes.h"
#include "cart/dump_check.h"
#include "device/bus_access.h"
#include "device/cart_queries.h"
#include "device/device_link.h"
#include "files/output_file.h"
#include "script/operation_table.h"
#include "script/runner.h"
#include "worker/dump_writer.h"
#include "worker/failure_words.h"
#include "worker/image_rereads.h"
#include "worker/save_clock.h"
#include "worker/save_mode.h"
#include "worker/save_vault.h"
#include "worker/write_journal.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Sizes travel as 32-bit ints: the largest image a run can hold.
constexpr qint64 kLargestImage = std::numeric_limits<int>::max();

// Chosen for every GBA run; a pair that names no mode keeps the SRAM
// routines the mode entry installed.
void chooseSaveMode(FamicomThread *worker) {
    const int mode = saveModeFor(worker->gbaRamType, static_cast<uint32_t>(worker->ramSize));
    if (mode >= 0) {
        selectSaveMode(mode);
    }
}

bool enterBusMode(FamicomThread *worker, const OperationRow &row) {
    if (row.gba) {
        if (enterGbaMode() == 0) {
            return false;
        }
        chooseSaveMode(worker);
        return true;
    }
    return enterGbMode() != 0;
}

// A file larger than the chip would wrap round and be programmed over
// itself; the chip's size is the one its answer to the preparation's query
// gave (unknown, 0, lets the write go by the file).
bool fitsFlashChip(FamicomThread *worker, qint64 chip, qint64 fileSize) {
    if (chip == 0 || fileSize <= chip) {
        return true;
    }
    emit worker->log(FamicomThread::tr("The file (%1 bytes) is larger than the flash chip (%2 "
                                       "bytes).")
                         .arg(fileSize)
                         .arg(chip));
    return false;
}

// The buffer size, or for a flash write the input file's size, which may
// exceed what a 32-bit size can hold.
qint64 bufferSize(FamicomThread *worker, const OperationRow &row) {
    if (!row.sizedByInputFile()) {
        return row.size(*worker);
    }
    const qint64 fileSize = QFileInfo(worker->fileName).size();
    worker->romSize = fileSize <= kLargestImage ? static_cast<int>(fileSize) : 0;
    return fileSize;
}

// Only regular files are read or replaced: opening a FIFO blocks until a
// writer comes, and renaming a finished dump over a device node (as root,
// even /dev/full) destroys the node. Returns the reason a path is refused,
// empty when it may be used (a missing file is left to the open to report).
QString unusablePath(const QString &path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return FamicomThread::tr("%1: Not a regular file.").arg(path);
    }
    return {};
}

// The largest cartridge ROM (GBA) is 32 MiB: a larger file is no ROM image,
// and reading it whole would only cost memory.
constexpr qint64 kLargestRomFile = qint64{32} << 20;

// Checked before the board is touched: an input that cannot be a ROM or a
// save ends the run with nothing sent. Empty when the file may be read (a
// missing file is left to the open to report).
QString unusableInput(FamicomThread *worker, const OperationRow &row) {
    const QString refused = unusablePath(worker->fileName);
    if (!refused.isEmpty()) {
        return refused;
    }
    const QFileInfo info(worker->fileName);
    if (row.sizedByInputFile() && info.size() > kLargestRomFile) {
        return FamicomThread::tr("%1: The file has %2 bytes; no cartridge ROM is larger than %3 "
                                 "bytes.")
            .arg(worker->fileName)
            .arg(info.size())
            .arg(kLargestRomFile);
    }
    return {};
}

// The system's words for a file the device layer could not open, asked
// again through Qt, which keeps them.
QString openFailureReason(FamicomThread *worker) {
    QFile file(worker->fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    return FamicomThread::tr("the file could not be opened.");
}

bool readInput(FamicomThread *worker, const OperationRow &row, qint64 size) {
    const QByteArray path = worker->fileName.toLocal8Bit();
    emit worker->log(FamicomThread::tr("Read file :") + worker->fileName);
    const QString refused = unusablePath(worker->fileName);
    if (!refused.isEmpty()) {
        emit worker->log(FamicomThread::tr("Open File error."));
        emit worker->log(refused);
        return false;
    }
    InputFile *file = openInputFile(path.constData());
    if (!file) {
        emit worker->log(FamicomThread::tr("Open File error."));
        emit worker->log(worker->fileName + QStringLiteral(": ") + openFailureReason(worker));
        return false;
    }
    // A file too large for the buffer cannot be read whole; cut to 32 bits
    // its size would program a few bytes, or none, and call that a success.
    const int got = size <= kLargestImage
                        ? readInputFile(file, worker->buffer.data(), static_cast<uint32_t>(size))
                        : -1;
    closeInputFile(file);
    if (got < size) {
        emit worker->log(FamicomThread::tr("Read File error."));
        const qint64 fileSize = QFileInfo(worker->fileName).size();
        if (row.isSaveWrite() && fileSize < size) {
            emit worker->log(FamicomThread::tr("The file has %1 bytes; the save size chosen is "
                                               "%2 bytes.")
                                 .arg(fileSize)
                                 .arg(size));
        }
        return false;
    }
    emit worker->log(FamicomThread::tr("Read %1 Bytes").arg(size));
    return true;
}

// The line the user knows first, then the system's reason beneath it.
void saveFileError(FamicomThread *worker, const QString &reason) {
    emit worker->log(FamicomThread::tr("Save file error."));
    emit worker->log(reason);
}

// Through a temporary file renamed over the target only when complete and
// on the disk, so a failed write, a full disk among them, never damages a
// file that was there before. Opened before the cartridge is read: a target
// that cannot be written fails at once, not after a long dump.
std::unique_ptr<files::OutputFile> openOutput(FamicomThread *worker) {
    const QString refused = unusablePath(worker->fileName);
    if (!refused.isEmpty()) {
        saveFileError(worker, refused);
        return nullptr;
    }
    auto file =
        std::make_unique<files::OutputFile>(QFile::encodeName(worker->fileName).toStdString());
    if (!file->open()) {
        saveFileError(worker, QString::fromLocal8Bit(file->error().c_str()));
        return nullptr;
    }
    return file;
}

bool writeOutput(FamicomThread *worker, files::OutputFile &file) {
    if (!file.write(worker->buffer.data(), worker->buffer.size()) || !file.commit()) {
        saveFileError(worker, QString::fromLocal8Bit(file.error().c_str()));
        return false;
    }
    return true;
}

void logSizeChecks(FamicomThread *worker, const OperationRow &row);

// What the image says about itself, for spotting a dirty contact; true when
// the known-good list confirms it.
bool logDumpChecks(FamicomThread *worker, const ImageDigests &digests) {
    const RomDumpCheck check = checkRomDump(
        worker->buffer.data(), worker->buffer.size(), operationRow(worker->operation)->gba, digests,
        worker->knownGood ? *worker->knownGood : builtinKnownGoodList(), builtinGameDatabase());
    for (const QString &line : check.lines) {
        emit worker->log(line);
    }
    return check.knownGood;
}

// A GB ROM bank; a GBA ROM window, as much as one address command reads.
size_t romBankSize(const OperationRow &row) {
    return row.gba ? size_t{0x100000} : size_t{0x4000};
}

// After the later reads of a ROM image: the line that says what they found,
// and a settled image's own checks. False when the dump must not be kept.
bool finishRomRereads(FamicomThread *worker, ImageRereads &rereads, DumpWriter &dump) {
    emit worker->log(romRereadLine(rereads));
    if (!rereads.stable()) {
        return false;
    }
    if (rereads.settle() > 0) {
        dump.imageChanged();
        logDumpChecks(worker, dump.digests());
    }
    return true;
}

// Called when a step on the board failed. A board that went away mid-run
// makes whichever transfer noticed it fail with an error of its own; the
// user is told what really happened. A board that is still there merely
// failed the step, and is not called missing.
void reportLostBoard(FamicomThread *worker) {
    if (deviceStillPresent() == 0) {
        emit worker->log(FamicomThread::tr("Can not found device."));
    }
}

// After a stop request met a save write, where the user stands: what the
// cartridge holds now, and where the save it held is kept.
void sayWhatTheCartridgeHolds(FamicomThread *worker, bool written) {
    const QString backup = QDir::toNativeSeparators(worker->backupPath);
    if (!worker->writeBegun) {
        emit worker->log(
            FamicomThread::tr("The cartridge keeps its save; a backup of it is in %1").arg(backup));
    } else if (written) {
        emit worker->log(FamicomThread::tr("The cartridge holds the new save; the save it "
                                           "replaced is in the backup %1")
                             .arg(backup));
    } else {
        emit worker->log(savePartlyWritten(*worker));
    }
}

// After the script engine's report of a step that failed, what happened in
// words and what the cartridge holds; a stop request has said its own.
bool saysWhyItFailed(const FamicomThread *worker, bool scriptOk) {
    return !scriptOk && worker->stopTaken == StopTaken::None;
}

void sayWhyItFailed(FamicomThread *worker, const OperationRow &row) {
    const QString words = failureWords(*worker, row, deviceStillPresent() != 0);
    if (!words.isEmpty()) {
        emit worker->log(words);
    }
}

// scriptTime: how long the runner took, left at 0 when it was never called.
bool runSteps(FamicomThread *worker, qint64 &scriptTime) {
    // Each discovery and mode entry is a USB round trip or two; what the
    // preparation just did for this operation is not done again.
    const FamicomThread::Prepared prepared = std::exchange(worker->prepared, {});
    const OperationRow *found = operationRow(worker->operation);
    if (found == nullptr) {
        emit worker->log(QObject::tr("Unknow operate!"));
        return false;
    }
    const OperationRow &row = *found;
    if (row.readsInputFile()) {
        const QString refused = unusableInput(worker, row);
        if (!refused.isEmpty()) {
            emit worker->log(FamicomThread::tr("Read file :") + worker->fileName);
            emit worker->log(FamicomThread::tr("Open File error."));
            emit worker->log(refused);
            return false;
        }
    }
    if (prepared.boardFound) {
        if (row.gba) {
            chooseSaveMode(worker);
        }
    } else if (findDevice(0) == 0) {
        emit worker->log(FamicomThread::tr("Can not found device."));
        return false;
    } else if (!enterBusMode(worker, row)) {
        emit worker->log(FamicomThread::tr("Initialize device error."));
        reportLostBoard(worker);
        return false;
    }
    const qint64 wanted = std::max<qint64>(bufferSize(worker, row), 0);
    const int size = wanted <= kLargestImage ? static_cast<int>(wanted) : 0;
    // Flash chunk heads are enciphered under the board's key. Without the
    // key the chip would be programmed with data the board deciphers into
    // garbage.
    if (row.sizedByInputFile() && loadWriteKey() == 0) {
        emit worker->log(FamicomThread::tr("Initialize device error."));
        reportLostBoard(worker);
        return false;
    }
    if (row.queriesFlashChip && !fitsFlashChip(worker, prepared.flashChipBytes, wanted)) {
        return false;
    }
    // Not zero-filled: the script or the input file fills every byte, and a
    // run that moves less fails before anything is written.
    worker->buffer.resize(static_cast<size_t>(size));

    if (row.readsInputFile() && !readInput(worker, row, wanted)) {
        return false;
    }
    prepareSaveClock(worker);
    std::unique_ptr<files::OutputFile> output;
    if (row.writesOutputFile()) {
        output = openOutput(worker);
        if (!output) {
            return false;
        }
    }
    const bool romDump = row.isRomDump();
    // A ROM dump's file and digests follow its reads. A dump the known-good
    // list does not confirm, and a save, is read again (as the worker's
    // rereads say), and its file is kept only when the reads agree.
    std::unique_ptr<DumpWriter> dump;
    std::unique_ptr<RereadRun> rereads;
    if (romDump) {
        dump = std::make_unique<DumpWriter>(worker->buffer.data(), worker->buffer.size(), *output);
        worker->received = [&dump](size_t from, const uint8_t *, size_t size) {
            dump->received(from, size);
        };
        rereads = std::make_unique<RereadRun>(
            *worker, worker->buffer.size(), romBankSize(row), worker->rereads, [worker, &dump] {
                if (logDumpChecks(worker, dump->digests()) || worker->rereads == Rereads::Once) {
                    return false;
                }
                emit worker->log(romRereadStartLine());
                return true;
            });
    } else if (row.reread == Reread::Always && !row.writesCartridge) {
        rereads =
            std::make_unique<RereadRun>(*worker, static_cast<size_t>(row.size(*worker)),
                                        kSaveRereadBank, worker->rereads, [] { return true; });
    }
    QElapsedTimer clock;
    clock.start();
    // The save on the cartridge is copied before anything overwrites it; a
    // write without its backup does not start.
    int backupMoved = 0;
    QString backupPath;
    const bool backedUp = !row.backupFirst || backUpCartridgeSave(*worker, backupMoved, backupPath);
    worker->backup = {backupMoved, clock.nsecsElapsed()};
    // And a write is recorded before its first byte, until it reports.
    JournalEntry journal;
    if (!backedUp ||
        (row.readsInputFile() && !recordCartridgeWrite(*worker, backupPath, journal))) {
        worker->transferred = backupMoved;
        scriptTime = clock.nsecsElapsed();
        return false;
    }
    const bool scriptOk = runOperationScript(worker);
    journal.finish(scriptOk);
    worker->transferred += backupMoved;
    scriptTime = clock.nsecsElapsed();
    worker->received = nullptr;
    if (row.isSaveWrite() && !saysWhyItFailed(worker, scriptOk) &&
        (worker->stopDeferred || worker->stopTaken != StopTaken::None)) {
        sayWhatTheCartridgeHolds(worker, scriptOk);
    }
    if (!scriptOk) {
        reportLostBoard(worker);
        if (saysWhyItFailed(worker, scriptOk)) {
            sayWhyItFailed(worker, row);
        }
        return false;
    }
    ImageRereads *compared = rereads ? rereads->rereads() : nullptr;
    if (romDump) {
        if (compared != nullptr && !finishRomRereads(worker, *compared, *dump)) {
            return false;
        }
        if (!dump->commit()) {
            saveFileError(worker, QString::fromLocal8Bit(output->error().c_str()));
            return false;
        }
        logSizeChecks(worker, row);
        return true;
    }
    if (compared != nullptr && !keepRereadSave(*compared, false, [worker](const QString &line) {
            emit worker->log(line);
        })) {
        return false;
    }
    finishSaveClock(worker);
    if (output && !writeOutput(worker, *output)) {
        return false;
    }
    logSizeChecks(worker, row);
    return true;
}

// What the cartridge says of its sizes against what the run moved: the
// settings may name other sizes than the cartridge has, and the run does
// what they say. Never changes the outcome. A save's clock trailer is not
// part of its memory.
void logSizeChecks(FamicomThread *worker, const OperationRow &row) {
    const DeclaredSizes &declared = worker->declaredSizes;
    const size_t memory = std::min(worker->buffer.size(), static_cast<size_t>(worker->ramSize));
    QStringList lines;
    if (row.isRomDump()) {
        lines = romSizeLines(declared, worker->buffer.size());
    } else if (row.medium == Medium::Save && !row.writesCartridge) {
        lines = saveReadLines(declared, worker->buffer.data(), memory);
    } else if (row.isSaveWrite() && !worker->cartClock) {
        lines = saveWriteLines(QFileInfo(worker->fileName).size(), worker->ramSize);
    }
    for (const QString &line : lines) {
        emit worker->log(line);
    }
}

QString seconds(int64_t nanoseconds) {
    return QString::number(static_cast<double>(nanoseconds) / 1e9, 'f', 1);
}

// The data the user asked for, at the rate it moved; the read-backs of a
// verification and of a backup apart, and the erase wait left out, since
// each would make the board look slower or faster than it is.
void logTransferRate(FamicomThread *worker, qint64 scriptNanoseconds) {
    if (worker->transferred <= 0) {
        return;
    }
    const int data =
        std::max(0, worker->transferred - worker->verified.bytes - worker->backup.bytes);
    const qint64 dataTime =
        std::max<qint64>(scriptNanoseconds - worker->verified.nanoseconds -
                             worker->backup.nanoseconds - worker->eraseWaitNanoseconds,
                         1);
    const double kibPerSecond = data / 1024.0 / (static_cast<double>(dataTime) / 1e9);
    QString line = FamicomThread::tr("Transferred %1 bytes in %2 s (%3 KiB/s)")
                       .arg(data)
                       .arg(seconds(dataTime))
                       .arg(kibPerSecond, 0, 'f', 0);
    if (worker->verified.bytes > 0) {
        line += FamicomThread::tr("; verified %1 bytes in %2 s")
                    .arg(worker->verified.bytes)
                    .arg(seconds(worker->verified.nanoseconds));
    }
    if (worker->backup.bytes > 0) {
        line += FamicomThread::tr("; backup read %1 bytes in %2 s")
                    .arg(worker->backup.bytes)
                    .arg(seconds(worker->backup.nanoseconds));
    }
    emit worker->log(line + QStringLiteral("."));
}

} // namespace

void FamicomThread::run() {
    // stopFlag stays: a front end that asked for a stop, perhaps before this
    // run began, starts no other run.
    cancelFlag = 0;
    stopTaken = StopTaken::None;
    stopDeferred = false;
    writeBegun = false;
    scriptAbandoned = false;
    linesSinceTransfer = 0;
    backupPath.clear();
    fault = {};
    transferred = 0;
    fetchFrom = 0;
    verified = {};
    backup = {};
    eraseWaitNanoseconds = 0;
    shownTotal_ = -1;
    shownPercent_ = -1;
    buffer.clear();
    publishState(false);
    received = nullptr;
    landing = nullptr;
    readAgain = nullptr;

    qint64 scriptTime = 0;
    const bool ok = runSteps(this, scriptTime);
    boardHold.reset();
    logTransferRate(this, scriptTime);

    TransferBuffer().swap(buffer);
    emit set_progress(1, 1);
    emit error(ok ? 1 : 0);
}
