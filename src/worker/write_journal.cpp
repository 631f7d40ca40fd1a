/*
 * Keeps a small JSON record on the disk while a cartridge is being written, so that a write cut
 * short can be found later. recordCartridgeWrite collects what identifies the write and
 * JournalEntry::begin stores it; finish removes it again, and unfinishedWrites lists the records
 * left behind. A record is written in full under a temporary name and then renamed, so a listing
 * does not meet a partial one. Outside Windows the entry also holds a file lock until finish or
 * its destructor, which is how a listing tells a running write from an abandoned one; the entry
 * must therefore live as long as the write.
 */
#include "worker/write_journal.h"

#include "cart/gb_header.h"
#include "cart/gba_header.h"
#include "script/operation_table.h"
#include "worker/famicom_thread.h"
#include "worker/save_vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// Shared by begin and the filter in unfinishedWrites, which therefore passes over the ".tmp"
// files.
const QString kRecordSuffix = QStringLiteral(".json");

QByteArray encode(const RecordedWrite &write) {
    QJsonObject object;
    object.insert(QStringLiteral("operation"),
                  write.rom ? QStringLiteral("rom") : QStringLiteral("save"));
    object.insert(QStringLiteral("title"), write.title);
    object.insert(QStringLiteral("identity"), write.identity);
    // This format has no milliseconds, so a start time read back is cut to the whole second.
    object.insert(QStringLiteral("started"), write.started.toString(Qt::ISODate));
    object.insert(QStringLiteral("file"), write.file);
    object.insert(QStringLiteral("backup"), write.backup);
    // For whoever opens the file: decode does not read it, and whether the write still runs is
    // told by the lock.
    object.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
    return QJsonDocument(object).toJson();
}

// Data that is not valid JSON gives an empty object, whose missing operation fails the first
// check. Missing text fields just become empty strings.
bool decode(const QByteArray &data, RecordedWrite &write) {
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    const QString operation = object.value(QStringLiteral("operation")).toString();
    if (operation != QLatin1String("rom") && operation != QLatin1String("save"))
        return false;
    write.rom = operation == QLatin1String("rom");
    write.title = object.value(QStringLiteral("title")).toString();
    write.identity = object.value(QStringLiteral("identity")).toString();
    write.started =
        QDateTime::fromString(object.value(QStringLiteral("started")).toString(), Qt::ISODate);
    write.file = object.value(QStringLiteral("file")).toString();
    write.backup = object.value(QStringLiteral("backup")).toString();
    // The time is required because unfinishedWrites sorts by it.
    return write.started.isValid();
}

QString systemReason(const QString &path) {
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

#ifndef Q_OS_WIN
// The record's name in the folder must be on the disk too, or a power loss
// could keep the record's bytes but lose the file.
void syncFolder(const QString &folder) {
    // A folder that cannot be opened is passed over: the record is already written and named by
    // then, so the write may go on.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// One write call may take only part of the data. If 200 of 300 bytes go out, the next call starts
// at offset 200 with 100 left.
bool writeAll(int fd, const QByteArray &data) {
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure as well, or the loop could spin without progress.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A running write keeps its record locked; a record nobody holds is one
// whose program has gone.
bool heldByRunningWrite(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // removed meanwhile: its write has ended
    // A shared lock conflicts with the exclusive one begin took, even within this process, since
    // flock locks belong to the open file and not to the process. LOCK_NB makes the test return
    // instead of waiting for the write to end. Other lock errors count as not held, so the record
    // is listed.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
#endif

} // namespace

QString writeJournalFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/unfinished-writes");
}

JournalEntry::~JournalEntry() {
    // A run that left without finish() keeps its record: better a warning
    // too many than a half-written cartridge nobody is told of.
#ifndef Q_OS_WIN
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

bool JournalEntry::begin(const QString &folder, const RecordedWrite &write, QString &error) {
    if (!QDir().mkpath(folder)) {
        error = folder + QStringLiteral(": the folder cannot be created");
        return false;
    }
    // Unique among this process's records (two boards, two runs) and, by
    // the process id, among every other program's.
    static std::atomic<int> serial{0};
    // The "write-" start is what unfinishedWrites filters on.
    const QString name =
        QStringLiteral("write-%1-%2-%3")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
            .arg(QCoreApplication::applicationPid())
            .arg(++serial);
    const QString temporary = QDir(folder).filePath(name + QStringLiteral(".tmp"));
    const QString record = QDir(folder).filePath(name + kRecordSuffix);
    const QByteArray data = encode(write);
#ifndef Q_OS_WIN
    // O_EXCL refuses a file that already exists. O_CLOEXEC keeps the descriptor out of programs
    // started from here, which could otherwise hold the lock after this one has gone.
    const int fd = ::open(QFile::encodeName(temporary).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = systemReason(temporary);
        return false;
    }
    // Locked before it has its name, so that it is never seen unclaimed.
    const bool stored = ::flock(fd, LOCK_EX) == 0 && writeAll(fd, data) && ::fsync(fd) == 0 &&
                        ::rename(QFile::encodeName(temporary).constData(),
                                 QFile::encodeName(record).constData()) == 0;
    if (!stored) {
        // Taken before unlink and close, which may change errno.
        error = systemReason(temporary);
        ::unlink(QFile::encodeName(temporary).constData());
        ::close(fd);
        return false;
    }
    syncFolder(folder);
    // Kept open on purpose: closing it would release the lock and make the running write look
    // abandoned.
    fd_ = fd;
#else
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size() ||
        !file.flush() || _commit(file.handle()) != 0) {
        error = temporary + QStringLiteral(": ") + file.errorString();
        file.remove();
        return false;
    }
    // Closed before the rename, as Windows does not normally let a file be renamed while it is
    // open like this.
    file.close();
    if (!QFile::rename(temporary, record)) {
        error = record + QStringLiteral(": the record cannot be named");
        QFile::remove(temporary);
        return false;
    }
#endif
    // Set only once the record is in place, so finish does nothing on an entry whose begin failed.
    folder_ = folder;
    write_ = write;
    write_.record = record;
    return true;
}

void JournalEntry::finish(bool succeeded) {
    if (write_.record.isEmpty())
        return;
    // Removed while the lock is still held; unlocking first would let another program list it as
    // unfinished in between. The record goes whether or not the write succeeded: the flag only
    // decides about earlier records.
    QFile::remove(write_.record);
#ifndef Q_OS_WIN
    syncFolder(folder_);
    ::close(fd_);
    fd_ = -1;
#endif
    // Without an identity, one name may stand for many cartridges.
    if (succeeded && !write_.identity.isEmpty()) {
        // A complete write makes up for earlier broken ones of the same kind to the same
        // cartridge. A save write does not clear a ROM record, and records locked by other running
        // writes are not in this list.
        for (const RecordedWrite &earlier : unfinishedWrites(folder_)) {
            if (earlier.rom == write_.rom && earlier.title == write_.title &&
                earlier.identity == write_.identity)
                QFile::remove(earlier.record);
        }
    }
    // Empties the record path, so a second finish returns at once.
    write_ = RecordedWrite{};
}

QVector<RecordedWrite> unfinishedWrites(const QString &folder) {
    QVector<RecordedWrite> found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("write-*") + kRecordSuffix}, QDir::Files);
    for (const QFileInfo &entry : entries) {
#ifndef Q_OS_WIN
        if (heldByRunningWrite(entry.filePath()))
            continue;
#endif
        QFile file(entry.filePath());
        RecordedWrite write;
        // A record that cannot be opened or understood is skipped and stays in the folder.
        if (!file.open(QIODevice::ReadOnly) || !decode(file.read(64 * 1024), write))
            continue;
        // The path is not part of the JSON; finish needs it to remove earlier records.
        write.record = entry.filePath();
        found.push_back(write);
    }
    std::sort(found.begin(), found.end(),
              [](const RecordedWrite &a, const RecordedWrite &b) { return a.started < b.started; });
    return found;
}

bool recordCartridgeWrite(FamicomThread &worker, const QString &backup, JournalEntry &entry) {
    // Dereferenced without a check, so the worker's operation must be one that has a row in the
    // table.
    const OperationRow &row = *operationRow(worker.operation);
    const bool gba = row.gba;
    RecordedWrite write;
    write.rom = row.medium == Medium::Rom;
    QString title = worker.cartridgeName;
    write.identity = worker.cartridgeIdentity;
    if (write.rom) {
        // A ROM write is filed under the header of the image being written, not of what the
        // cartridge held before. Repeating it with the same image thus gives the same title and
        // identity, and finish can clear the earlier record. If the image is too short or its
        // header does not decode, the identity stays empty and the title becomes "GB" or "GBA".
        title.clear();
        write.identity.clear();
        GbHeaderInfo gb;
        GbaHeaderInfo gbaHeader;
        const TransferBuffer &image = worker.buffer;
        // The size is tested first because the decoder gets a bare pointer and no length.
        if (!gba && image.size() >= kGbHeaderMinSize && decodeGbHeader(image.data(), gb)) {
            title = gb.title;
            write.identity = gbCartridgeIdentity(gb.headerChecksum, gb.globalChecksum);
        } else if (gba && image.size() >= kGbaHeaderMinSize &&
                   decodeGbaHeader(image.data(), gbaHeader)) {
            title = gbaHeader.headerTitle;
            write.identity =
                gbaCartridgeIdentity(gbaHeader.gameCodeBytes, gbaHeader.complementCheck);
        }
    }
    write.title = backupName(title, gba ? QStringLiteral("GBA") : QStringLiteral("GB"));
    write.started = QDateTime::currentDateTime();
    // Absolute, since the program that later reads the record may run in another working
    // directory.
    write.file = QFileInfo(worker.fileName).absoluteFilePath();
    write.backup = backup;
    QString error;
    // Without a record an interrupted write would go unnoticed, so the caller must not start it
    // when this returns false.
    if (!entry.begin(writeJournalFolder(), write, error)) {
        emit worker.log(FamicomThread::tr("The write could not be recorded: %1").arg(error));
        emit worker.log(FamicomThread::tr("Nothing was written to the cartridge."));
        return false;
    }
    return true;
}
