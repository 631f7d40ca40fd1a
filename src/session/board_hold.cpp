#include "session/board_hold.h"

#include "device/device_link.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <string>

namespace {

// What the other program is told this one is called: the file it runs
// from, the name its user started.
std::string ownProgramName() {
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return (name.isEmpty() ? QStringLiteral("kavo") : name).toStdString();
}

} // namespace

bool holdFoundBoard(BoardHold &hold, const std::function<void(const QString &)> &log) {
    const char letter = deviceLink().deviceLetter;
    // A board that has gone since it was found takes no commands either.
    if (hold || letter == 0 || deviceStillPresent() == 0)
        return true;
    platform::DriveHolder holder;
    std::string problem;
    std::unique_ptr<platform::DriveLock> lock =
        platform::lockDrive(letter, ownProgramName(), holder, problem);
    if (lock) {
        hold = std::move(lock);
        return true;
    }
    if (!problem.empty())
        log(QCoreApplication::translate("MainTab",
                                        "The dump board cannot be reserved for this program: %1")
                .arg(QString::fromStdString(problem)));
    else if (holder.pid > 0)
        log(QCoreApplication::translate("MainTab", "The dump board is in use by %1 (process %2); "
                                                   "try again once it has finished.")
                .arg(QString::fromStdString(holder.program))
                .arg(holder.pid));
    else
        log(QCoreApplication::translate("MainTab", "The dump board is in use by another program; "
                                                   "try again once it has finished."));
    return false;
}
