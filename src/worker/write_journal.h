// Writes to a cartridge that never reported their end. A save write or a ROM
// program cut off by a killed program, a lost power supply or a pulled board
// leaves the cartridge with part of the new data and part of the old, and
// the log that would have said so is gone with the program. So every write
// is recorded in the data folder before its first byte goes to the board,
// and its record removed once the run knows how it ended; a record whose
// program is gone is a write that never ended.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

class FamicomThread;

struct RecordedWrite {
    QString record;    // the record's file
    bool rom = false;  // a ROM program; otherwise a save write
    QString title;     // the cartridge's name as its backups are filed
    QString identity;  // what tells it apart from others of that name; may be empty
    QDateTime started; // local time
    QString file;      // the file being written to the cartridge
    QString backup;    // a save write: the backup of the save it replaced
};

// <the user's data folder>/unfinished-writes
QString writeJournalFolder();

// The record of one running write; it stays claimed by this process until
// finish(), so that no other program takes it for an unfinished one.
class JournalEntry {
public:
    JournalEntry() = default;
    ~JournalEntry();
    JournalEntry(const JournalEntry &) = delete;
    JournalEntry &operator=(const JournalEntry &) = delete;

    // Writes the record into folder (made when missing) and syncs it to the
    // disk. False, with error set, when it cannot be stored: the write must
    // not start then.
    bool begin(const QString &folder, const RecordedWrite &write, QString &error);
    // The write has reported: its record goes. When it succeeded, so do the
    // records of earlier unfinished writes of the same kind to the same
    // cartridge, which this write has replaced.
    void finish(bool succeeded);

private:
    QString folder_;
    RecordedWrite write_;
    int fd_ = -1;
};

// The writes recorded in folder whose program ended without removing the
// record, oldest first. Records of writes still running are left out.
QVector<RecordedWrite> unfinishedWrites(const QString &folder = writeJournalFolder());

// The worker's step right before a save write or ROM program sends its first
// byte: records it in writeJournalFolder(), naming the cartridge (a ROM
// program by the header of the file it writes, which is what the cartridge
// will hold) and the backup of the save it replaces. False, with the reason
// logged, when the record cannot be stored: the write must not start then.
bool recordCartridgeWrite(FamicomThread &worker, const QString &backup, JournalEntry &entry);
