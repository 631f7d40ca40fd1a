// Copies of cartridge saves, taken before a save write replaces them. A save
// is often years of play and the cartridge holds the only copy; a write that
// goes wrong, or the wrong file written, must leave a way back.
//
// Backups are files <name>-<identity>-<yyyy-MM-dd>T<HH-mm-ss>[-N].sav in one
// folder: <name> is the cartridge's title made safe for file names,
// <identity> what tells apart cartridges of one title (a title is often
// shared, by a sequel's prototype, a hack, a language version, or by titles
// that differ only in what the safe name drops), the time is local time
// when the backup was taken, and -N (2, 3, ...) tells apart backups of one
// cartridge taken within one second. Backups stored before the identity was
// kept, or of a cartridge whose header could not be read, have no
// <identity> part; they are listed like the others and rotated only among
// themselves.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class FamicomThread;

// How many backups of one cartridge are kept: storing one more removes the
// oldest of that cartridge.
inline constexpr int kKeptBackupsPerName = 50;

// <the user's data folder>/backups
QString saveVaultFolder();

// cartridgeName reduced to ASCII letters, digits and '_': every run of other
// characters becomes one '_', and none is left at either end. fallback (made
// safe the same way) when nothing is left.
QString backupName(const QString &cartridgeName, const QString &fallback);

// What a cartridge's backups are filed under.
struct BackupOwner {
    QString name;     // backupName() of the title
    QString identity; // cartridgeIdentity() of the header; empty when unknown
};

// The identity part of a backup's name: six capitals or digits (a GB/GBC
// header's checksum and ROM checksum in hex; a GBA game code of capitals
// and digits and its complement check), or ten hexadecimal digits (a GBA
// game code of other bytes, in hex, and its complement check).
QString gbCartridgeIdentity(uint8_t headerChecksum, uint16_t globalChecksum);
QString gbaCartridgeIdentity(const uint8_t gameCode[4], uint8_t complementCheck);

struct StoredBackup {
    QString path;
    QString name;     // the cartridge name the file is filed under
    QString identity; // the cartridge's identity; empty in a name without one
    QDateTime taken;  // local time, from the file name
    int sequence = 1; // N of a "-N" suffix, 1 without one
    qint64 size = 0;
};

// The backups in folder, only those filed under name (of any identity) when
// it is not empty; ordered by name and identity, then oldest first. Files of
// any other shape are not backups and are never listed.
QVector<StoredBackup> listBackups(const QString &folder, const QString &name = QString());

// Whether what a user typed names the backup's cartridge: its title (made
// safe as a backup name is), its identity, or both as the file has them,
// "NAME-IDENTITY". Letters of an identity match in either case.
bool backupMatches(const StoredBackup &backup, const QString &asked);

struct StoreOutcome {
    QString path;              // the new backup; empty when none was stored
    QString error;             // why none was stored
    QStringList pruneProblems; // old backups of the name that could not be removed
};

// Stores data as a new backup of owner taken at `taken`, creating folder
// when missing. Never replaces a file: a name already taken gets the next
// -N. The file is flushed to the disk before this returns. Then removes the
// oldest backups of that owner (the same name and the same identity, or
// none) beyond keep, and nothing else.
StoreOutcome storeBackup(const QString &folder, const BackupOwner &owner, const QByteArray &data,
                         const QDateTime &taken, int keep = kKeptBackupsPerName);

// The worker's step before a save write: reads the save on the cartridge
// through the script's save_dump entry, with the run's sizes and save type,
// and stores it in saveVaultFolder(). moved gets the bytes read from the
// board, storedAt the new backup's path. False, with the reason logged, when
// the save could not be read whole or stored: the write must not start then.
bool backUpCartridgeSave(FamicomThread &worker, int &moved, QString &storedAt);
