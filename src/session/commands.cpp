#include "session/commands.h"

#include "device/bus_access.h"
#include "device/device_link.h"

#include <QCoreApplication>
#include <QFileInfo>

QString mapperScriptPath(bool gba, const QString &mbcScript) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/mapper/") +
           (gba ? QStringLiteral("gba.nut") : mbcScript);
}

namespace {

// The mode entry writes to the drive the last discovery found. A command
// pressed before any Info has none yet, so it looks for the board first; only
// a board that is not found or does not answer earns the error.
bool boardReady(bool gba) {
    if (deviceLink().deviceLetter == 0 && findDevice(0) == 0)
        return false;
    return (gba ? enterGbaMode() : enterGbMode()) != 0;
}

} // namespace

bool enterModeAndFindScript(bool gba, bool enterMode, const QString &scriptPath,
                            const std::function<void(const QString &)> &log) {
    if (enterMode && !boardReady(gba)) {
        log(QCoreApplication::translate("MainTab", "Initialize device error."));
        return false;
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
