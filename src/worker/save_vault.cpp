/*
 * Files copies of cartridge saves under names that carry all their metadata, and takes such a copy
 * from the cartridge before a save write. There is no index: backupFileName puts name, identity,
 * time and sequence into the file name and listBackups parses them back out, so the name format,
 * the patterns and the time format must change together. backUpCartridgeSave reads the save
 * through its own copy of the worker's context, lets the clock step finish the buffer and passes
 * the bytes to storeBackup. That stores the new file first and prunes older ones only afterwards,
 * so a failed store costs no existing backup.
 */
#include "worker/save_vault.h"

#include "files/output_file.h"
#include "script/operation_table.h"
#include "script/runner.h"
#include "worker/famicom_thread.h"
#include "worker/image_rereads.h"
#include "worker/save_clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Used both to write and to parse the time. Hyphens stand where a time usually has colons, which
// Windows does not allow in file names.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH-mm-ss");

// Name, identity (not in older names), time and optional sequence; anything
// else in the folder is not ours. An identity never reads as a time's year,
// so the two shapes cannot be mistaken for each other.
const QRegularExpression &backupPattern() {
    // listBackups reads the groups by number: 1 name, 2 identity, 3 time, 4 sequence. The name
    // group admits no hyphen, so the first hyphen in a file name ends it.
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Za-z0-9_]+)-(?:([0-9A-Z]{6}|[0-9A-F]{10})-)?"
                       "(\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2})(?:-([1-9]\\d{0,5}))?\\.sav$"));
    return pattern;
}

// The same two shapes as the pattern's identity group. An identity that passed here but not there
// would produce files that listBackups skips and rotation never removes.
const QRegularExpression &identityPattern() {
    static const QRegularExpression pattern(QStringLiteral("^(?:[0-9A-Z]{6}|[0-9A-F]{10})$"));
    return pattern;
}

QString hexByte(uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString backupFileName(const BackupOwner &owner, const QDateTime &taken, int sequence) {
    QString file = owner.name + QLatin1Char('-');
    // An identity of another shape is left out of the name, which files the backup among those
    // without one.
    if (identityPattern().match(owner.identity).hasMatch())
        file += owner.identity + QLatin1Char('-');
    file += taken.toString(kTimeFormat);
    if (sequence > 1)
        file += QLatin1Char('-') + QString::number(sequence);
    return file + QStringLiteral(".sav");
}

// Creates the file only when no file of that name exists; false with error
// set when it exists (error empty) or cannot be created or written. The data
// are on the disk before this returns: a crash or a pulled plug during the
// write that follows must leave the copy. Written whole under a temporary
// name first, so a full disk never leaves a backup that is only part of one.
bool writeNewFile(const QString &path, const QByteArray &data, QString &error) {
    // False with error still empty tells storeBackup to try the next sequence number; a filled
    // error makes it give up.
    if (QFileInfo::exists(path))
        return false;
    files::OutputFile file(QFile::encodeName(path).toStdString(), files::Existing::Keep);
    if (file.open() && file.write(data.constData(), static_cast<size_t>(data.size())) &&
        file.commit())
        return true;
    // Another run may have taken the name in the meantime.
    if (!file.nameTaken())
        error = QString::fromLocal8Bit(file.error().c_str());
    return false;
}

// Pruning removes from the front of this order. The sequence is compared as a number, so -10 comes
// after -9, which sorting by file name would not give.
bool olderFirst(const StoredBackup &a, const StoredBackup &b) {
    if (a.name != b.name)
        return a.name < b.name;
    if (a.identity != b.identity)
        return a.identity < b.identity;
    if (a.taken != b.taken)
        return a.taken < b.taken;
    return a.sequence < b.sequence;
}

} // namespace

QString saveVaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/backups");
}

// A gap is only remembered, and turned into '_' when the next kept character arrives. "MY GAME:
// 2!" gives "MY_GAME_2": the colon and space make one gap, and the one after the 2 is never
// written out.
QString backupName(const QString &cartridgeName, const QString &fallback) {
    QString name;
    bool gap = false;
    for (const QChar c : cartridgeName) {
        // Explicit ASCII ranges, since Qt's own letter test also accepts accented and non-Latin
        // letters, which backupPattern would not match.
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
    // The inner call gets an empty fallback, so this recurses at most once. The result is empty
    // when neither text has a character to keep.
    if (name.isEmpty() && !fallback.isEmpty())
        return backupName(fallback, QString());
    return name;
}

// Header checksum 0x4D with global checksum 0x01A5 gives "4D01A5", high byte first and always six
// characters.
QString gbCartridgeIdentity(uint8_t headerChecksum, uint16_t globalChecksum) {
    return hexByte(headerChecksum) + hexByte(static_cast<uint8_t>(globalChecksum >> 8)) +
           hexByte(static_cast<uint8_t>(globalChecksum & 0xFF));
}

QString gbaCartridgeIdentity(const uint8_t gameCode[4], uint8_t complementCheck) {
    QString code;
    bool plain = true;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(gameCode[i]);
        plain = plain && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        code += QLatin1Char(c);
    }
    // One byte outside A-Z and 0-9 puts the whole code in hex. "ABCE" with check 0x3F gives
    // "ABCE3F", while bytes 00 41 42 43 with the same check give "004142433F"; the length, six or
    // ten, tells the forms apart.
    if (!plain) {
        code.clear();
        for (int i = 0; i < 4; ++i)
            code += hexByte(gameCode[i]);
    }
    return code + hexByte(complementCheck);
}

bool backupMatches(const StoredBackup &backup, const QString &asked) {
    const QString trimmed = asked.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (!backup.identity.isEmpty()) {
        if (trimmed.compare(backup.identity, Qt::CaseInsensitive) == 0)
            return true;
        const QString filed = backup.name + QLatin1Char('-') + backup.identity;
        if (trimmed.compare(filed, Qt::CaseInsensitive) == 0)
            return true;
    }
    // Unlike the two comparisons above, this one minds the case of the title.
    return backupName(trimmed, QString()) == backup.name;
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
        // The pattern checks only for digits, so a month of 13 gets this far; the parsed date is
        // invalid then and the file is skipped.
        backup.taken = QDateTime::fromString(match.captured(3), kTimeFormat);
        if (!backup.taken.isValid())
            continue;
        backup.path = entry.filePath();
        backup.name = match.captured(1);
        backup.identity = match.captured(2);
        backup.sequence = match.captured(4).isEmpty() ? 1 : match.captured(4).toInt();
        backup.size = entry.size();
        found.push_back(backup);
    }
    std::sort(found.begin(), found.end(), olderFirst);
    return found;
}

StoreOutcome storeBackup(const QString &folder, const BackupOwner &owner, const QByteArray &data,
                         const QDateTime &taken, int keep) {
    StoreOutcome outcome;
    if (!QDir().mkpath(folder)) {
        outcome.error = folder + QStringLiteral(": the folder cannot be created");
        return outcome;
    }
    // The pattern's sequence has at most six digits.
    constexpr int kMostPerSecond = 999999;
    // Ends in one of three ways: a file was stored, a real error returned at once, or every number
    // the pattern can read back was taken.
    for (int sequence = 1; sequence <= kMostPerSecond && outcome.path.isEmpty(); ++sequence) {
        const QString path = QDir(folder).filePath(backupFileName(owner, taken, sequence));
        if (writeNewFile(path, data, outcome.error))
            outcome.path = path;
        else if (!outcome.error.isEmpty())
            return outcome;
    }
    if (outcome.path.isEmpty()) {
        outcome.error = folder + QStringLiteral(": no free backup name for this second");
        return outcome;
    }

    // Only this cartridge's: another cartridge of the same title, and the
    // backups named before identities were kept, are not its to remove.
    const QString identity =
        identityPattern().match(owner.identity).hasMatch() ? owner.identity : QString();
    // Read back from the folder, so the list includes the backup just stored and it counts towards
    // keep.
    QVector<StoredBackup> stored = listBackups(folder, owner.name);
    stored.erase(std::remove_if(stored.begin(), stored.end(),
                                [&identity](const StoredBackup &backup) {
                                    return backup.identity != identity;
                                }),
                 stored.end());
    // With 51 stored and keep at 50, only index 0, the oldest, goes. With fewer than keep the
    // bound is negative and nothing is removed. keep must be at least 1, or the new backup is
    // deleted too.
    for (int i = 0; i < stored.size() - keep; ++i) {
        QFile old(stored[i].path);
        // A failed removal is only reported; the new backup is stored and the outcome still counts
        // as a success.
        if (!old.remove())
            outcome.pruneProblems << stored[i].path + QStringLiteral(": ") + old.errorString();
    }
    return outcome;
}

bool backUpCartridgeSave(FamicomThread &worker, int &moved, QString &storedAt) {
    const bool gba = operationRow(worker.operation)->gba;
    // A copy, so that the read fills its own buffer and leaves the worker's, which holds the data
    // to be written, untouched.
    OperationContext backup = worker;
    backup.operation = gba ? OpGbaDumpSave : OpGbDumpSave;
    prepareBackupClock(worker, backup);
    // The copy starts with the coming write's values. Counting from zero makes moved below the
    // bytes of this read alone.
    backup.transferred = 0;
    backup.fetchFrom = 0;
    backup.verify = false;
    backup.received = nullptr;
    backup.landing = nullptr;
    // The backup may be the only copy of the save that survives the write:
    // read twice, like every save.
    RereadRun rereads(backup, static_cast<size_t>(std::max(worker.ramSize, 0)), kSaveRereadBank,
                      worker.rereads, [] { return true; });
    const bool read = runOperationScript(&backup);
    // Set before the result is looked at, so the caller gets the count for a failed read as well.
    moved = backup.transferred;
    // A script that ran through is not enough: when there were rereads, keepRereadSave must also
    // accept them, or the write is refused.
    if (read && rereads.rereads() != nullptr &&
        !keepRereadSave(*rereads.rereads(), true,
                        [&worker](const QString &line) { emit worker.log(line); })) {
        emit worker.log(FamicomThread::tr("Nothing was written to the cartridge."));
        return false;
    }
    if (!read) {
        // A stop request is no failure of the backup; the read said so.
        worker.stopTaken = backup.stopTaken;
        if (backup.stopTaken == StopTaken::None) emit
            worker.log(FamicomThread::tr("Backup of the cartridge save failed: the save "
                                         "could not be read whole."));
        emit worker.log(FamicomThread::tr("Nothing was written to the cartridge."));
        return false;
    }

    // Has to run before the bytes are copied into data, because it resizes the buffer and replaces
    // the clock registers with the trailer.
    finishBackupClock(backup);

    const BackupOwner owner{
        backupName(worker.cartridgeName, gba ? QStringLiteral("GBA") : QStringLiteral("GB")),
        worker.cartridgeIdentity};
    const QByteArray data(reinterpret_cast<const char *>(backup.buffer.data()),
                          static_cast<int>(backup.buffer.size()));
    const StoreOutcome stored =
        storeBackup(saveVaultFolder(), owner, data, QDateTime::currentDateTime());
    if (stored.path.isEmpty()) {
        emit worker.log(
            FamicomThread::tr("Backup of the cartridge save failed: %1").arg(stored.error));
        emit worker.log(FamicomThread::tr("Nothing was written to the cartridge."));
        return false;
    }
    storedAt = stored.path;
    worker.backupPath = stored.path;
    emit worker.log(FamicomThread::tr("Backup of the cartridge save: %1")
                        .arg(QDir::toNativeSeparators(stored.path)));
    // Leftover old backups do not stop the write, as the new copy is already stored.
    for (const QString &problem : stored.pruneProblems)
        emit worker.log(FamicomThread::tr("An old backup could not be removed: %1").arg(problem));
    return true;
}
