/*
 * Joins two sentences about a failed run: the first is chosen by the kind of fault the worker
 * recorded, the second by whether the operation writes, whether writing had begun and whether the
 * fault came during the check. Nothing is asked of the board here; whether it is present is passed
 * in. The worker's plain fields are read without a lock, so the run has to be over by then.
 */
#include "worker/failure_words.h"

#include "script/operation_table.h"
#include "worker/famicom_thread.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A write fault at byte 4096 of 32768 is worded as a refusal while the board still answers; with
// the board gone, the same numbers go into the sentence about a board that stopped answering.
QString whatHappened(const FamicomThread &worker, bool boardPresent) {
    const OperationContext::FaultAt &fault = worker.fault;
    switch (fault.kind) {
    case RunFault::BoardWrite:
        // A write a board that is gone could not take is no refusal.
        if (boardPresent)
            return FamicomThread::tr("The board refused a write at byte %1 of %2.")
                .arg(fault.at)
                .arg(fault.of);
        [[fallthrough]];
    case RunFault::BoardRead:
        return FamicomThread::tr("The board stopped answering at byte %1 of %2.")
            .arg(fault.at)
            .arg(fault.of);
    case RunFault::EraseWait:
        return FamicomThread::tr("The board stopped answering while the chip was erasing.");
    case RunFault::ReadBackDiffers:
        return FamicomThread::tr("The cartridge reads back other bytes than were written, from "
                                 "byte %1 of %2.")
            .arg(fault.at)
            .arg(fault.of);
    // Without a recorded fault the script itself is named; failureWords() returns before a
    // Canceled run gets here.
    case RunFault::None:
    case RunFault::Canceled:
        break;
    }
    return FamicomThread::tr("The mapper script %1 failed.")
        .arg(QFileInfo(worker.scriptPath).fileName());
}

QString whatTheCartridgeHolds(const FamicomThread &worker, const OperationRow &row) {
    // Covers reads as well as writes that failed before their first write or erase.
    if (!row.writesCartridge || !worker.writeBegun) {
        return FamicomThread::tr("Nothing was written to the cartridge.");
    }
    // A read-back the board did not answer says nothing of the data, which
    // had all gone out; one that differs does.
    const bool writtenUnchecked =
        worker.fault.duringCheck && worker.fault.kind != RunFault::ReadBackDiffers;
    if (row.isSaveWrite()) {
        return writtenUnchecked
                   ? FamicomThread::tr("The new save was written whole but not checked to its "
                                       "end; the save it held is in the backup %1")
                         .arg(QDir::toNativeSeparators(worker.backupPath))
                   : savePartlyWritten(worker);
    }
    return writtenUnchecked
               ? FamicomThread::tr("The flash chip holds the whole file, not checked to its end.")
               : FamicomThread::tr("The flash chip is partly erased or programmed: write the "
                                   "file again before using the cartridge.");
}

} // namespace

QString savePartlyWritten(const FamicomThread &worker) {
    return FamicomThread::tr("The cartridge's save may be partly erased or written; the save it "
                             "held is in the backup %1")
        .arg(QDir::toNativeSeparators(worker.backupPath));
}

QString failureWords(const FamicomThread &worker, const OperationRow &row, bool boardPresent) {
    if (worker.fault.kind == RunFault::Canceled || !row.runnable()) {
        return {};
    }
    return whatHappened(worker, boardPresent) + QLatin1Char(' ') +
           whatTheCartridgeHolds(worker, row);
}
