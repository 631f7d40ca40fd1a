#include "session/commands.h"

#include "device/bus_access.h"
#include "device/device_link.h"
#include "session/board_hold.h"
#include "session/cartridge_in_slot.h"
#include "session/cartridge_name.h"
#include "session/flash_probe.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <iterator>

QString mapperScriptPath(bool gba, const QString &mbcScript) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/mapper/") +
           (gba ? QStringLiteral("gba.nut") : mbcScript);
}

// The mode entry writes to the drive the last discovery found and looks for
// no board itself: before Info (or a run) has found one, it has nowhere to
// send, and the user is told where the board is found.
bool enterModeAndFindScript(bool gba, bool enterMode, const QString &scriptPath,
                            const std::function<void(const QString &)> &log) {
    if (enterMode) {
        const bool boardKnown = deviceLink().deviceLetter != 0;
        if ((gba ? enterGbaMode() : enterGbMode()) == 0) {
            log(QCoreApplication::translate("MainTab", "Initialize device error."));
            if (!boardKnown)
                log(QCoreApplication::translate("MainTab", "No board has been found yet: "
                                                           "press Info to find it."));
            return false;
        }
    }
    if (!QFileInfo::exists(scriptPath)) {
        log(QCoreApplication::translate("MainTab", "Not exists script file :"));
        log(scriptPath);
        log(QStringLiteral("<hr><br>"));
        return false;
    }
    return true;
}

void copyChoicesInto(FamicomThread &worker, const PanelChoices &choices, const QString &fileName,
                     const QString &scriptPath) {
    worker.fileName = fileName;
    worker.scriptPath = scriptPath;
    if (choices.sysType == SysGba) {
        worker.romSize = choices.gbaRomSize;
        worker.ramSize = choices.gbaRamSize;
        worker.gbaRamType = choices.gbaRamType;
    } else {
        worker.romSize = choices.gbRomSize;
        worker.ramSize = choices.gbRamSize;
    }
    worker.verify = choices.verifyAfterWrite;
}

namespace {

// Fixed names, as mapperScriptPath wants; a value no row carries names none.
QString mbcScriptOf(const PanelChoices &choices) {
    const MapperEntry *mapper = mapperWithValue(choices.mbcType);
    return mapper != nullptr ? QString::fromLatin1(mapper->script) : QString();
}

// The cartridge the command is for. A new process's Info has just read its
// header; otherwise it is read now: the cartridge may have been changed
// since the last Info.
InfoFindings cartridgeInSlot(const RunRequest &request, bool gba) {
    const InfoFindings *justRead =
        request.search == BoardSearch::FoundByInfo ? request.info : nullptr;
    if (justRead != nullptr && !cartridgeNameOf(*justRead, gba).identity.isEmpty())
        return *justRead;
    return readCartridgeInSlot(gba);
}

// Before the first command that changes anything on the cartridge: a write
// meant for the cartridge Info read would overwrite another's save or ROM.
// A cartridge without a header then (an erased flash cartridge) is not
// compared. False when the command must not start.
bool sameAsLastInfo(const RunRequest &request, const OperationRow &row, const InfoFindings &inSlot,
                    const std::function<void(const QString &)> &log) {
    const InfoFindings *last = request.lastInfo;
    if (last == nullptr || last->kind == InfoFindings::Nothing || sameCartridge(*last, inSlot))
        return true;
    log(otherCartridgeLine(inSlot, *last, row.gba));
    if (!row.writesCartridge)
        return true;
    log(QCoreApplication::translate("FamicomThread", "Nothing was written to the cartridge."));
    log(QStringLiteral("<hr><br>"));
    return false;
}

bool prepareRun(FamicomThread &worker, const RunRequest &request,
                const std::function<void(const QString &)> &log) {
    const bool gba = request.choices.sysType == SysGba;
    const OperationRow &row = request.command.row(gba);
    // The board can take the mode entry: the last discovery's (the window
    // has no other), or the one found now.
    bool boardThere = true;
    if (request.search == BoardSearch::Now)
        boardThere = findDevice(0) != 0;
    // From the first command sent to the end of the run, which lets go.
    if (boardThere && !holdFoundBoard(worker.boardHold, log))
        return false;

    const QString scriptPath = mapperScriptPath(gba, mbcScriptOf(request.choices));
    if (!enterModeAndFindScript(gba, boardThere, scriptPath, log))
        return false;
    if (request.fileName.isEmpty())
        return false;
    const InfoFindings inSlot = boardThere ? cartridgeInSlot(request, gba) : InfoFindings{};
    if (boardThere && !sameAsLastInfo(request, row, inSlot, log))
        return false;

    copyChoicesInto(worker, request.choices, request.fileName, scriptPath);
    worker.operation = row.code;
    worker.saveClock = request.saveClock;
    FamicomThread::Prepared prepared;
    // The window's run searches again (its preparation used the last
    // discovery's board); a board found now, in this bus mode, is not.
    prepared.boardFound = boardThere && request.search != BoardSearch::LastFound;
    // The size the chip reports is shown, and the run checks the file
    // against it. GBA has no flash write: the run refuses it after reading
    // the file, and flash16Bit keeps whatever the last GB query found.
    if (row.queriesFlashChip && boardThere) {
        const FlashChipAnswer chip = queryGbFlashChip(log);
        worker.flash16Bit = chip.flash16Bit;
        prepared.flashChipBytes = chip.bytes;
    }
    const CartridgeName cartridge =
        row.backupFirst ? cartridgeNameOf(inSlot, gba) : CartridgeName{};
    worker.cartridgeName = cartridge.title;
    worker.cartridgeIdentity = cartridge.identity;
    const InfoFindings *info =
        request.search == BoardSearch::FoundByInfo ? request.info : request.lastInfo;
    worker.declaredSizes = declaredSizesIn(inSlot, gba, info);
    worker.prepared = prepared;
    return true;
}

} // namespace

bool prepareAndStartRun(FamicomThread &worker, const RunRequest &request,
                        const std::function<void(const QString &)> &log,
                        const std::function<bool()> &beforeStart) {
    // A run reports its outcome as its last act, so the page can be Idle
    // again while the thread is still winding down. Let it end before its
    // fields are rewritten: start() on a running thread does nothing.
    worker.wait();
    if (!prepareRun(worker, request, log) || (beforeStart && !beforeStart())) {
        worker.boardHold.reset();
        worker.prepared = {};
        return false;
    }
    worker.start(QThread::NormalPriority);
    // The worker's lines arrive queued, so this one still shows first.
    const bool gba = request.choices.sysType == SysGba;
    log(QCoreApplication::translate("MainTab", request.command.row(gba).startText) +
        QStringLiteral("\n") + request.fileName);
    return true;
}
