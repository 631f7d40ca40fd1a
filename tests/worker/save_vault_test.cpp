// The save vault's files: names made safe, backups that never replace a file,
// and the rotation that removes only the oldest backups of one name.
#include "worker/save_vault.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeText(const QString &path, const QByteArray &data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QSet<QString> entriesOf(const QString &folder) {
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return QSet<QString>(names.begin(), names.end());
}

TEST(SaveVault, NamesKeepLettersAndDigitsAndFallBackToTheSystem) {
    struct Case {
        const char *cartridge;
        const char *expected;
    };
    const Case cases[] = {
        {"POKEMON YELLOW", "POKEMON_YELLOW"},
        {"  Zelda: DX!! ", "Zelda_DX"},
        {"BPEE POKEMON EMER", "BPEE_POKEMON_EMER"},
        {"../../etc/passwd", "etc_passwd"},
        {"A\nB\tC", "A_B_C"},
        {"TETRIS\xC3\x80", "TETRIS"}, // the GBC flag byte, decoded as a letter
        {"\xE3\x83\x9D\xE3\x82\xB1\xE3\x83\xA2\xE3\x83\xB3", "GB"},
        {"", "GB"},
        {"-_-", "GB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cartridge);
        EXPECT_EQ(backupName(QString::fromUtf8(c.cartridge), QStringLiteral("GB")),
                  QString::fromLatin1(c.expected));
    }
}

// A second backup within the same second gets its own file; the first is
// left as it was.
TEST(SaveVault, BackupsWithinOneSecondNeverReplaceEachOther) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("data/backups"); // made when missing
    const QDateTime taken(QDate(2026, 12, 16), QTime(14, 3, 22));
    const QByteArray first(8192, '\x11');
    const QByteArray second(8192, '\x22');
    const StoreOutcome a = storeBackup(folder, {"POKEMON_YELLOW"}, first, taken);
    const StoreOutcome b = storeBackup(folder, {"POKEMON_YELLOW"}, second, taken);
    EXPECT_EQ(a.path, folder + "/POKEMON_YELLOW-2026-12-16T14-03-22.sav") << a.error.toStdString();
    EXPECT_EQ(b.path, folder + "/POKEMON_YELLOW-2026-12-16T14-03-22-2.sav")
        << b.error.toStdString();
    EXPECT_EQ(readAll(a.path), first);
    EXPECT_EQ(readAll(b.path), second);

    const QVector<StoredBackup> listed = listBackups(folder);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].path, a.path);
    EXPECT_EQ(listed[0].taken, taken);
    EXPECT_EQ(listed[0].size, 8192);
    EXPECT_EQ(listed[1].sequence, 2);
}

TEST(SaveVault, AFolderThatCannotBeMadeStoresNothing) {
    QTemporaryDir dir;
    writeText(dir.filePath("plain"), "a file, not a folder");
    const StoreOutcome outcome = storeBackup(dir.filePath("plain/backups"), {"TETRIS"},
                                             QByteArray(512, '\0'), QDateTime::currentDateTime());
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_TRUE(outcome.error.startsWith(dir.filePath("plain/backups")))
        << outcome.error.toStdString();
    EXPECT_EQ(readAll(dir.filePath("plain")), QByteArray("a file, not a folder"));
}

// The 51st backup of a name removes that name's oldest, judged by the time in
// the name (a later "-10" after "-9" of the same second), and nothing else:
// not another cartridge's backups, whose names may begin alike, not files of
// any other shape, not folders.
TEST(SaveVault, TheFiftyFirstBackupRemovesOnlyTheOldestOfItsName) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString name = QStringLiteral("POKEMON");
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0, 0));
    QStringList ours;
    // 40 backups a day apart, then ten within one second: -1 .. -10.
    for (int day = 0; day < 40; ++day)
        ours
            << QString("%1-%2.sav").arg(name, start.addDays(day).toString("yyyy-MM-dd'T'HH-mm-ss"));
    const QString lastSecond = start.addDays(45).toString("yyyy-MM-dd'T'HH-mm-ss");
    ours << name + "-" + lastSecond + ".sav";
    for (int sequence = 2; sequence <= 10; ++sequence)
        ours << QString("%1-%2-%3.sav").arg(name, lastSecond).arg(sequence);
    ASSERT_EQ(ours.size(), kKeptBackupsPerName);
    // Written out of order, so that neither the listing order nor the file
    // times give the age away.
    for (int i = ours.size() - 1; i >= 0; --i)
        writeText(dir.filePath(ours[i]), ours[i].toUtf8());

    const QStringList others = {
        // Older backups of other names.
        "POKEMON_YELLOW-2025-01-01T00-00-00.sav",
        "POKEMON_BLUE-2025-01-01T00-00-00.sav",
        "BPEE_POKEMON_EMER-2024-06-01T12-00-00.sav",
        // Not backups at all, though close.
        "POKEMON-2025-01-01T00-00-00.sav.bak",
        "POKEMON-2025-01-01.sav",
        "POKEMON-2025-13-45T99-99-99.sav",
        "POKEMON-2025-01-01T00-00-00-0.sav",
        "pokemon-2025-01-01T00-00-00.sav",
        ".POKEMON-2025-01-01T00-00-00.sav",
        "notes.txt",
    };
    for (const QString &file : others)
        writeText(dir.filePath(file), "keep");
    ASSERT_TRUE(QDir(folder).mkdir("POKEMON-2020-01-01T00-00-00.sav"));
    const QSet<QString> before = entriesOf(folder);

    const QDateTime now = start.addDays(50);
    const StoreOutcome outcome = storeBackup(folder, {name}, QByteArray(32768, '\x5A'), now);
    ASSERT_FALSE(outcome.path.isEmpty()) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.pruneProblems.isEmpty());

    QSet<QString> expected = before;
    expected.remove(ours.first());
    expected.insert(QString("%1-%2.sav").arg(name, now.toString("yyyy-MM-dd'T'HH-mm-ss")));
    EXPECT_EQ(entriesOf(folder), expected);
    for (const QString &file : others)
        EXPECT_EQ(readAll(dir.filePath(file)), QByteArray("keep")) << file.toStdString();
    const QVector<StoredBackup> listed = listBackups(folder, name);
    ASSERT_EQ(listed.size(), kKeptBackupsPerName);
    EXPECT_EQ(listed.last().path, outcome.path);
    EXPECT_EQ(listed[listed.size() - 2].sequence, 10);
    EXPECT_EQ(listed[listed.size() - 3].sequence, 9);

    // One more goes the same way: the next day's file, not one of the ten.
    ASSERT_FALSE(storeBackup(folder, {name}, QByteArray(1, '\0'), now.addSecs(1)).path.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(ours[1])));
    EXPECT_TRUE(QFile::exists(dir.filePath(ours[40])));
    EXPECT_EQ(listBackups(folder, name).size(), kKeptBackupsPerName);
}

TEST(SaveVault, ListingFiltersByNameInTimeOrder) {
    QTemporaryDir dir;
    const QDateTime t(QDate(2026, 5, 1), QTime(8, 0, 0));
    for (const char *name : {"TETRIS", "TETRIS_DX", "TETRIS"}) {
        ASSERT_FALSE(storeBackup(dir.path(), {name}, "x", t).path.isEmpty());
    }
    ASSERT_FALSE(storeBackup(dir.path(), {"TETRIS"}, "yy", t.addSecs(-3600)).path.isEmpty());
    const QVector<StoredBackup> tetris = listBackups(dir.path(), "TETRIS");
    ASSERT_EQ(tetris.size(), 3);
    EXPECT_EQ(tetris[0].taken, t.addSecs(-3600));
    EXPECT_EQ(tetris[0].size, 2);
    EXPECT_EQ(tetris[1].sequence, 1);
    EXPECT_EQ(tetris[2].sequence, 2);
    EXPECT_EQ(listBackups(dir.path()).size(), 4);
    EXPECT_TRUE(listBackups(dir.filePath("missing")).isEmpty());
}

} // namespace
