// One operation from start to end: board, bus mode, buffer, input file,
// mapper script, output file, and exactly one outcome.
#include "famicom_thread.h"

#include "device/bus_access.h"
#include "device/device_link.h"
#include "device/write_cipher.h"
#include "dump_check.h"
#include "script/runner.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

// Sizes travel as 32-bit ints: the largest image a run can hold.
constexpr qint64 kLargestImage = std::numeric_limits<int>::max();

bool readsInputFile(int operation) {
    return operation == OpGbFlashRom || operation == OpGbWriteSave || operation == OpGbaFlashRom ||
           operation == OpGbaWriteSave;
}

bool writesOutputFile(int operation) {
    return operation == OpGbDumpRom || operation == OpGbDumpSave || operation == OpGbaDumpRom ||
           operation == OpGbaDumpSave;
}

bool enterBusMode(FamicomThread *worker) {
    if (worker->operation > OpGbWriteSave) {
        if (enterGbaMode() == 0) {
            return false;
        }
        // Chosen for every GBA run; a pair that names no mode keeps the SRAM
        // routines the mode entry installed.
        const int mode = saveModeFor(worker->gbaRamType, static_cast<uint32_t>(worker->ramSize));
        if (mode >= 0) {
            selectSaveMode(mode);
        }
        return true;
    }
    return enterGbMode() != 0;
}

// Flash chunk heads are enciphered under the board's key. Without the key
// the chip would be programmed with data the board deciphers into garbage.
bool fetchWriteKey() {
    uint8_t block[16] = {};
    if (requestWriteKey(block, sizeof block) == 0) {
        return false;
    }
    setWriteKey(block);
    return true;
}

// The buffer size, or for a flash write the input file's size, which may
// exceed what a 32-bit size can hold.
qint64 bufferSize(FamicomThread *worker) {
    switch (worker->operation) {
    case OpGbDumpRom:
    case OpGbaDumpRom:
        return worker->romSize;
    case OpGbDumpSave:
    case OpGbWriteSave:
    case OpGbaDumpSave:
    case OpGbaWriteSave:
        return worker->ramSize;
    case OpGbFlashRom:
    case OpGbaFlashRom: {
        // A flash write programs the whole file, whatever size the settings
        // name.
        const qint64 fileSize = QFileInfo(worker->fileName).size();
        worker->romSize = fileSize <= kLargestImage ? static_cast<int>(fileSize) : 0;
        return fileSize;
    }
    default:
        return 0;
    }
}

bool readInput(FamicomThread *worker, qint64 size) {
    const QByteArray path = worker->fileName.toLocal8Bit();
    InputFile *file = openInputFile(path.constData());
    emit worker->log(FamicomThread::tr("Read file :") + worker->fileName);
    if (!file) {
        emit worker->log(FamicomThread::tr("Open File error."));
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
        return false;
    }
    emit worker->log(FamicomThread::tr("Read %1 Bytes").arg(size));
    return true;
}

// Through a temporary file renamed over the target only when complete, so
// a failed write never damages a file that was there before.
bool writeOutput(FamicomThread *worker) {
    QSaveFile file(worker->fileName);
    const auto size = static_cast<qint64>(worker->buffer.size());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(worker->buffer.data()), size) != size ||
        !file.commit()) {
        emit worker->log(FamicomThread::tr("Save file error."));
        return false;
    }
    return true;
}

void logDumpChecks(FamicomThread *worker);

// scriptTime: how long the runner took, left at 0 when it was never called.
bool runSteps(FamicomThread *worker, qint64 &scriptTime) {
    if (findDevice(0) == 0) {
        emit worker->log(FamicomThread::tr("Can not found device."));
        return false;
    }
    if (!enterBusMode(worker)) {
        emit worker->log(FamicomThread::tr("Initialize device error."));
        return false;
    }
    const bool flashWrite = worker->operation == OpGbFlashRom || worker->operation == OpGbaFlashRom;
    const qint64 wanted = std::max<qint64>(bufferSize(worker), 0);
    const int size = wanted <= kLargestImage ? static_cast<int>(wanted) : 0;
    if (flashWrite && !fetchWriteKey()) {
        emit worker->log(FamicomThread::tr("Initialize device error."));
        return false;
    }
    worker->buffer.assign(static_cast<size_t>(size), 0);

    if (readsInputFile(worker->operation) && !readInput(worker, wanted)) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    const bool scriptOk = runOperationScript(worker);
    scriptTime = clock.nsecsElapsed();
    if (!scriptOk) {
        return false;
    }
    if (writesOutputFile(worker->operation) && !writeOutput(worker)) {
        return false;
    }
    if (worker->operation == OpGbDumpRom || worker->operation == OpGbaDumpRom) {
        logDumpChecks(worker);
    }
    return true;
}

// What the image says about itself, for spotting a dirty contact. It never
// changes the outcome: the file is written by then.
void logDumpChecks(FamicomThread *worker) {
    const QStringList lines = romDumpCheckLines(worker->buffer.data(), worker->buffer.size(),
                                                worker->operation == OpGbaDumpRom);
    for (const QString &line : lines) {
        emit worker->log(line);
    }
}

// Bytes moved between the board and the buffer, verification included,
// over the time the script ran.
void logTransferRate(FamicomThread *worker, qint64 nanoseconds) {
    if (worker->transferred <= 0) {
        return;
    }
    const double seconds = static_cast<double>(std::max<qint64>(nanoseconds, 1)) / 1e9;
    const double kibPerSecond = worker->transferred / 1024.0 / seconds;
    emit worker->log(FamicomThread::tr("Transferred %1 bytes in %2 s (%3 KiB/s).")
                         .arg(worker->transferred)
                         .arg(seconds, 0, 'f', 2)
                         .arg(kibPerSecond, 0, 'f', 1));
}

} // namespace

void FamicomThread::run() {
    cancelFlag = 0;
    transferred = 0;
    buffer.clear();

    qint64 scriptTime = 0;
    const bool ok = runSteps(this, scriptTime);
    logTransferRate(this, scriptTime);

    std::vector<uint8_t>().swap(buffer);
    emit set_progress(1, 1);
    emit error(ok ? 1 : 0);
}
