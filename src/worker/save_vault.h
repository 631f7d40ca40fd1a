// Copies of cartridge saves, taken before a save write replaces them. A save
// is often years of play and the cartridge holds the only copy; a write that
// goes wrong, or the wrong file written, must leave a way back.
//
// Backups are files <name>-<yyyy-MM-dd>T<HH-mm-ss>[-N].sav in one folder:
// <name> is the cartridge's name made safe for file names, the time is local
// time when the backup was taken, and -N (2, 3, ...) tells apart backups of
// one name taken within one second.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class FamicomThread;

// How many backups of one cartridge name are kept: storing one more removes
// the oldest of that name.
inline constexpr int kKeptBackupsPerName = 50;

// <the user's data folder>/backups
QString saveVaultFolder();

// cartridgeName reduced to ASCII letters, digits and '_': every run of other
// characters becomes one '_', and none is left at either end. fallback (made
// safe the same way) when nothing is left.
QString backupName(const QString &cartridgeName, const QString &fallback);

struct StoredBackup {
    QString path;
    QString name;     // the cartridge name the file is filed under
    QDateTime taken;  // local time, from the file name
    int sequence = 1; // N of a "-N" suffix, 1 without one
    qint64 size = 0;
};

// The backups in folder, only those filed under name when it is not empty;
// ordered by name, then oldest first. Files of any other shape are not
// backups and are never listed.
QVector<StoredBackup> listBackups(const QString &folder, const QString &name = QString());

struct StoreOutcome {
    QString path;              // the new backup; empty when none was stored
    QString error;             // why none was stored
    QStringList pruneProblems; // old backups of the name that could not be removed
};

// Stores data as a new backup of name taken at `taken`, creating folder when
// missing. Never replaces a file: a name already taken gets the next -N.
// The file is flushed to the disk before this returns. Then removes the
// oldest backups of that name beyond keep, and nothing else.
StoreOutcome storeBackup(const QString &folder, const QString &name, const QByteArray &data,
                         const QDateTime &taken, int keep = kKeptBackupsPerName);

// The worker's step before a save write: reads the save on the cartridge
// through the script's save_dump entry, with the run's sizes and save type,
// and stores it in saveVaultFolder(). moved gets the bytes read from the
// board. False, with the reason logged, when the save could not be read
// whole or stored: the write must not start then.
bool backUpCartridgeSave(FamicomThread &worker, int &moved);
