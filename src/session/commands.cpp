#include "session/commands.h"

#include "device/bus_access.h"
#include "device/device_link.h"

#include <QCoreApplication>
#include <QFileInfo>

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
