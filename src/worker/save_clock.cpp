#include "worker/save_clock.h"

#include "cart/gb_clock.h"
#include "cart/gb_header.h"
#include "device/cart_queries.h"
#include "worker/famicom_thread.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Read from the cartridge itself, so that the clock comes along whichever
// way the settings were chosen. The trailer holds the MBC3's registers, and
// MBC3 always shows bank 0 at the header.
bool cartridgeHasClock() {
    uint8_t code = 0;
    if (readGbBusByte(kGbCartTypeOffset, code) == 0) {
        return false;
    }
    const GbCartType &type = gbCartType(code);
    return type.clock && type.controller == GbController::Mbc3;
}

// The trailer after the RAM image in the input file, if the file is the
// RAM's size plus a 44- or 48-byte trailer; a file of the RAM's size alone
// has none.
std::optional<GbClockTrailer> fileTrailer(FamicomThread *worker) {
    const qint64 extra = QFileInfo(worker->fileName).size() - worker->ramSize;
    if (extra != static_cast<qint64>(kGbClockTrailerSize) &&
        extra != static_cast<qint64>(kGbClockShortTrailerSize)) {
        emit worker->log(FamicomThread::tr("The file holds no clock after the save; the "
                                           "cartridge's clock is left as it is."));
        return std::nullopt;
    }
    QFile file(worker->fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.seek(worker->ramSize)) {
        bytes = file.read(extra + 1);
    }
    if (bytes.size() != extra) {
        emit worker->log(FamicomThread::tr("The file's clock could not be read; the cartridge's "
                                           "clock is left as it is."));
        return std::nullopt;
    }
    auto trailer =
        decodeGbClockTrailer(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());
    if (!trailer) {
        emit worker->log(FamicomThread::tr("The %1 bytes after the save do not hold clock "
                                           "registers; the cartridge's clock is left as it is.")
                             .arg(extra));
    }
    return trailer;
}

GbClock bufferClock(const OperationContext &context) {
    GbClock clock;
    for (size_t i = 0; i < kGbClockRegisterCount; ++i) {
        clock.registers[i] = context.buffer[static_cast<size_t>(context.ramSize) + i];
    }
    return clock;
}

void logClock(FamicomThread *worker, const GbClock &clock) {
    emit worker->log(FamicomThread::tr("Clock: %1").arg(gbClockText(clock)));
}

// A read's buffer: the registers after the RAM become the trailer, stamped
// now; without a clock the room made for them goes.
void registersToTrailer(OperationContext &context) {
    const auto ramEnd = static_cast<size_t>(context.ramSize);
    if (!context.cartClock) {
        context.buffer.resize(ramEnd);
        return;
    }
    const std::vector<uint8_t> trailer =
        encodeGbClockTrailer(bufferClock(context), QDateTime::currentSecsSinceEpoch());
    context.buffer.resize(ramEnd);
    context.buffer.insert(context.buffer.end(), trailer.begin(), trailer.end());
}

} // namespace

void prepareSaveClock(FamicomThread *worker) {
    worker->cartClock = false;
    worker->clockKept = false;
    if (worker->operation != OpGbDumpSave && worker->operation != OpGbWriteSave) {
        return;
    }
    if (!worker->saveClock) {
        return;
    }
    if (!cartridgeHasClock()) {
        emit worker->log(FamicomThread::tr("The cartridge keeps no clock; the file holds the "
                                           "save alone."));
        return;
    }
    worker->clockKept = true;
    const auto ramEnd = static_cast<size_t>(worker->ramSize);
    if (worker->operation == OpGbDumpSave) {
        worker->buffer.resize(ramEnd + kGbClockRegisterCount, 0);
        worker->cartClock = true;
        return;
    }
    const std::optional<GbClockTrailer> trailer = fileTrailer(worker);
    if (!trailer) {
        return;
    }
    // The cartridge's clock ran on while the save sat in the file; a halted
    // one stood still.
    const int64_t elapsed = QDateTime::currentSecsSinceEpoch() - trailer->unixTime;
    const GbClock clock = advanceGbClock(trailer->clock, elapsed);
    worker->buffer.resize(ramEnd);
    worker->buffer.insert(worker->buffer.end(), clock.registers.begin(), clock.registers.end());
    worker->cartClock = true;
}

void finishSaveClock(FamicomThread *worker) {
    const bool read = worker->operation == OpGbDumpSave;
    if (worker->cartClock) {
        logClock(worker, bufferClock(*worker));
    }
    if (read) {
        registersToTrailer(*worker);
    }
}

void prepareBackupClock(const FamicomThread &worker, OperationContext &backup) {
    // Reading the clock only latches it: the backup leaves the running clock
    // as it found it.
    backup.cartClock = worker.clockKept;
    backup.buffer.assign(static_cast<size_t>(std::max(worker.ramSize, 0)) +
                             (backup.cartClock ? kGbClockRegisterCount : 0),
                         0);
}

void finishBackupClock(OperationContext &backup) {
    registersToTrailer(backup);
}
