// The record of a cartridge write: there from before the write's first byte
// until it reports, claimed by its program meanwhile, and left behind only by
// a program that ended without reporting.
#include "worker/write_journal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

RecordedWrite saveWrite(const QString &title, const QString &identity) {
    RecordedWrite write;
    write.title = title;
    write.identity = identity;
    write.started = QDateTime(QDate(2026, 12, 1), QTime(20, 15, 0));
    write.file = QStringLiteral("/home/user/new.sav");
    write.backup = QStringLiteral("/data/backups/") + title + QStringLiteral(".sav");
    return write;
}

// A program that records a write and ends without reporting it, as a killed
// one does: the record outlives it.
void recordAndDie(const QString &folder, const RecordedWrite &write) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        JournalEntry entry;
        QString error;
        _exit(entry.begin(folder, write, error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(WriteJournal, OnlyWritesWhoseProgramIsGoneAreUnfinished) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("data/unfinished-writes"); // made when missing

    JournalEntry running;
    QString error;
    ASSERT_TRUE(running.begin(folder, saveWrite("RUNNING", "0A0B0C"), error))
        << error.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(unfinishedWrites(folder).isEmpty());

    recordAndDie(folder, saveWrite("KILLED", "8A0709"));
    const QVector<RecordedWrite> left = unfinishedWrites(folder);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].title, QStringLiteral("KILLED"));
    EXPECT_EQ(left[0].identity, QStringLiteral("8A0709"));
    EXPECT_FALSE(left[0].rom);
    EXPECT_EQ(left[0].started, saveWrite("", "").started);
    EXPECT_EQ(left[0].file, QStringLiteral("/home/user/new.sav"));
    EXPECT_EQ(left[0].backup, QStringLiteral("/data/backups/KILLED.sav"));

    // A write that reports, even a failed one, leaves nothing of its own,
    // and takes no other cartridge's record with it.
    running.finish(false);
    EXPECT_EQ(unfinishedWrites(folder).size(), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// A finished write to the cartridge an earlier one left unfinished (the
// restore, or the same file again) settles it; a failed one, a write of the
// other kind, or one to another cartridge of that title does not.
TEST(WriteJournal, AFinishedWriteToTheSameCartridgeSettlesTheEarlierOne) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    recordAndDie(folder, saveWrite("TWIN", "111111"));
    RecordedWrite rom = saveWrite("TWIN", "111111");
    rom.rom = true;
    recordAndDie(folder, rom);
    recordAndDie(folder, saveWrite("TWIN", "222222"));
    ASSERT_EQ(unfinishedWrites(folder).size(), 3);

    QString error;
    {
        JournalEntry failed;
        ASSERT_TRUE(failed.begin(folder, saveWrite("TWIN", "111111"), error));
        failed.finish(false);
    }
    EXPECT_EQ(unfinishedWrites(folder).size(), 3);
    JournalEntry restore;
    ASSERT_TRUE(restore.begin(folder, saveWrite("TWIN", "111111"), error));
    restore.finish(true);
    const QVector<RecordedWrite> left = unfinishedWrites(folder);
    ASSERT_EQ(left.size(), 2);
    for (const RecordedWrite &write : left)
        EXPECT_TRUE(write.rom || write.identity == QStringLiteral("222222"));
}

TEST(WriteJournal, ARecordThatCannotBeStoredStopsTheWrite) {
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    JournalEntry entry;
    QString error;
    EXPECT_FALSE(entry.begin(dir.filePath("plain/unfinished-writes"), saveWrite("X", ""), error));
    EXPECT_TRUE(error.startsWith(dir.filePath("plain/unfinished-writes"))) << error.toStdString();
}

} // namespace
