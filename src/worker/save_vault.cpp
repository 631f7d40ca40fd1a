#include "worker/save_vault.h"

#include "script/runner.h"
#include "worker/famicom_thread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH-mm-ss");

// Name, time and optional sequence; anything else in the folder is not ours.
const QRegularExpression &backupPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Za-z0-9_]+)-(\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2})(?:-([1-9]\\d{"
                       "0,5}))?\\.sav$"));
    return pattern;
}

QString backupFileName(const QString &name, const QDateTime &taken, int sequence) {
    QString file = name + QLatin1Char('-') + taken.toString(kTimeFormat);
    if (sequence > 1)
        file += QLatin1Char('-') + QString::number(sequence);
    return file + QStringLiteral(".sav");
}

// Until the data are on the disk, a crash or a pulled plug during the write
// that follows could leave neither the old save nor its copy.
bool syncToDisk(QFile &file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return fsync(file.handle()) == 0;
#endif
}

// The new directory entry, too; where a folder cannot be opened or synced
// (not every system allows it) the file's own sync is all there is.
void syncFolder(const QString &folder) {
#ifndef Q_OS_WIN
    const QByteArray path = QFile::encodeName(folder);
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
#else
    Q_UNUSED(folder)
#endif
}

// Creates the file only when no file of that name exists; false with error
// set when it exists (error empty) or cannot be created or written.
bool writeNewFile(const QString &path, const QByteArray &data, QString &error) {
    QFile file(path);
    if (file.exists())
        return false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // Another run may have taken the name in the meantime.
        if (!QFileInfo::exists(path))
            error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const bool written = file.write(data) == data.size() && file.flush() && syncToDisk(file);
    if (!written) {
        error = path + QStringLiteral(": ") + file.errorString();
        file.close();
        file.remove();
        return false;
    }
    file.close();
    return true;
}

bool olderFirst(const StoredBackup &a, const StoredBackup &b) {
    if (a.name != b.name)
        return a.name < b.name;
    if (a.taken != b.taken)
        return a.taken < b.taken;
    return a.sequence < b.sequence;
}

} // namespace

QString saveVaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/backups");
}

QString backupName(const QString &cartridgeName, const QString &fallback) {
    QString name;
    bool gap = false;
    for (const QChar c : cartridgeName) {
        const char16_t u = c.unicode();
        const bool kept =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap && !name.isEmpty())
            name += QLatin1Char('_');
        gap = false;
        name += c;
    }
    if (name.isEmpty() && !fallback.isEmpty())
        return backupName(fallback, QString());
    return name;
}

QVector<StoredBackup> listBackups(const QString &folder, const QString &name) {
    QVector<StoredBackup> found;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = backupPattern().match(entry.fileName());
        if (!match.hasMatch() || (!name.isEmpty() && match.captured(1) != name))
            continue;
        StoredBackup backup;
        backup.taken = QDateTime::fromString(match.captured(2), kTimeFormat);
        if (!backup.taken.isValid())
            continue;
        backup.path = entry.filePath();
        backup.name = match.captured(1);
        backup.sequence = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
        backup.size = entry.size();
        found.push_back(backup);
    }
    std::sort(found.begin(), found.end(), olderFirst);
    return found;
}

StoreOutcome storeBackup(const QString &folder, const QString &name, const QByteArray &data,
                         const QDateTime &taken, int keep) {
    StoreOutcome outcome;
    if (!QDir().mkpath(folder)) {
        outcome.error = folder + QStringLiteral(": the folder cannot be created");
        return outcome;
    }
    // The pattern's sequence has at most six digits.
    constexpr int kMostPerSecond = 999999;
    for (int sequence = 1; sequence <= kMostPerSecond && outcome.path.isEmpty(); ++sequence) {
        const QString path = QDir(folder).filePath(backupFileName(name, taken, sequence));
        if (writeNewFile(path, data, outcome.error))
            outcome.path = path;
        else if (!outcome.error.isEmpty())
            return outcome;
    }
    if (outcome.path.isEmpty()) {
        outcome.error = folder + QStringLiteral(": no free backup name for this second");
        return outcome;
    }
    syncFolder(folder);

    const QVector<StoredBackup> stored = listBackups(folder, name);
    for (int i = 0; i < stored.size() - keep; ++i) {
        QFile old(stored[i].path);
        if (!old.remove())
            outcome.pruneProblems << stored[i].path + QStringLiteral(": ") + old.errorString();
    }
    return outcome;
}

bool backUpCartridgeSave(FamicomThread &worker, int &moved) {
    const bool gba = worker.operation == OpGbaWriteSave;
    OperationContext backup = worker;
    backup.operation = gba ? OpGbaDumpSave : OpGbDumpSave;
    // The RAM alone: reading a cartridge clock latches it, and a backup must
    // leave the cartridge exactly as it found it.
    backup.cartClock = false;
    backup.buffer.assign(static_cast<size_t>(std::max(worker.ramSize, 0)), 0);
    backup.transferred = 0;
    backup.fetchFrom = 0;
    backup.verify = false;
    const bool read = runOperationScript(&backup);
    moved = backup.transferred;
    if (!read) {
        // A stop request is no failure of the backup; the read said so.
        worker.stopTaken = backup.stopTaken;
        if (backup.stopTaken == StopTaken::None) emit
            worker.log(FamicomThread::tr("Backup of the cartridge save failed: the save "
                                         "could not be read whole."));
        emit worker.log(FamicomThread::tr("Nothing was written to the cartridge."));
        return false;
    }

    const QString name =
        backupName(worker.cartridgeName, gba ? QStringLiteral("GBA") : QStringLiteral("GB"));
    const QByteArray data(reinterpret_cast<const char *>(backup.buffer.data()),
                          static_cast<int>(backup.buffer.size()));
    const StoreOutcome stored =
        storeBackup(saveVaultFolder(), name, data, QDateTime::currentDateTime());
    if (stored.path.isEmpty()) {
        emit worker.log(
            FamicomThread::tr("Backup of the cartridge save failed: %1").arg(stored.error));
        emit worker.log(FamicomThread::tr("Nothing was written to the cartridge."));
        return false;
    }
    worker.backupPath = stored.path;
    emit worker.log(FamicomThread::tr("Backup of the cartridge save: %1")
                        .arg(QDir::toNativeSeparators(stored.path)));
    for (const QString &problem : stored.pruneProblems)
        emit worker.log(FamicomThread::tr("An old backup could not be removed: %1").arg(problem));
    return true;
}
