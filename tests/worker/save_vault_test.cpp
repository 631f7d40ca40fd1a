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
    const StoreOutcome a = storeBackup(folder, {"POKEMON_YELLOW", {}}, first, taken);
    const StoreOutcome b = storeBackup(folder, {"POKEMON_YELLOW", {}}, second, taken);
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
    const StoreOutcome outcome = storeBackup(dir.filePath("plain/backups"), {"TETRIS", {}},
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
    const StoreOutcome outcome = storeBackup(folder, {name, {}}, QByteArray(32768, '\x5A'), now);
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
    ASSERT_FALSE(
        storeBackup(folder, {name, {}}, QByteArray(1, '\0'), now.addSecs(1)).path.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(ours[1])));
    EXPECT_TRUE(QFile::exists(dir.filePath(ours[40])));
    EXPECT_EQ(listBackups(folder, name).size(), kKeptBackupsPerName);
}

TEST(SaveVault, ListingFiltersByNameInTimeOrder) {
    QTemporaryDir dir;
    const QDateTime t(QDate(2026, 5, 1), QTime(8, 0, 0));
    for (const char *name : {"TETRIS", "TETRIS_DX", "TETRIS"}) {
        ASSERT_FALSE(storeBackup(dir.path(), {name, {}}, "x", t).path.isEmpty());
    }
    ASSERT_FALSE(storeBackup(dir.path(), {"TETRIS", {}}, "yy", t.addSecs(-3600)).path.isEmpty());
    const QVector<StoredBackup> tetris = listBackups(dir.path(), "TETRIS");
    ASSERT_EQ(tetris.size(), 3);
    EXPECT_EQ(tetris[0].taken, t.addSecs(-3600));
    EXPECT_EQ(tetris[0].size, 2);
    EXPECT_EQ(tetris[1].sequence, 1);
    EXPECT_EQ(tetris[2].sequence, 2);
    EXPECT_EQ(listBackups(dir.path()).size(), 4);
    EXPECT_TRUE(listBackups(dir.filePath("missing")).isEmpty());
}

// What tells cartridges of one title apart, in a form a file name takes.
TEST(SaveVault, IdentitiesComeFromTheHeadersChecks) {
    EXPECT_EQ(gbCartridgeIdentity(0x8A, 0x0709), QStringLiteral("8A0709"));
    EXPECT_EQ(gbCartridgeIdentity(0x00, 0xFFFF), QStringLiteral("00FFFF"));
    struct Case {
        uint8_t code[4];
        uint8_t complement;
        const char *expected;
    };
    const Case cases[] = {
        {{'A', 'X', 'V', 'E'}, 0x5A, "AXVE5A"},
        {{'B', 'P', 'E', '1'}, 0x00, "BPE100"},
        // Homebrew codes: NUL padding, lower case, blanks, markup. All in hex.
        {{'A', 0, 0, 0}, 0x5A, "410000005A"},
        {{'a', 'x', 'v', 'e'}, 0xF0, "61787665F0"},
        {{' ', '<', '/', '>'}, 0x01, "203C2F3E01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(gbaCartridgeIdentity(c.code, c.complement), QString::fromLatin1(c.expected));
    }
}

// Titles that differ only in what a file name cannot hold, or not at all,
// are different cartridges: each keeps its own backups, and fifty more of
// one never remove another's only backup. (Filed by title alone, all four
// were POKE_MON, and the 50th backup of the last removed the first's.)
TEST(SaveVault, CartridgesOfOneTitleKeepTheirOwnBackups) {
    struct Cartridge {
        const char *title;
        uint8_t headerChecksum;
        uint16_t globalChecksum;
    };
    const Cartridge twins[] = {
        {"POKE MON", 0x11, 0x1234},
        {"POKE-MON", 0x22, 0x1234},
        {"POKE.MON", 0x33, 0x5678},
        {"POKE_MON", 0x44, 0x9ABC},
    };
    QTemporaryDir dir;
    const QDateTime taken(QDate(2026, 3, 1), QTime(10, 0, 0));
    QStringList firsts;
    BackupOwner last;
    for (const Cartridge &twin : twins) {
        const BackupOwner owner{backupName(QString::fromLatin1(twin.title), "GB"),
                                gbCartridgeIdentity(twin.headerChecksum, twin.globalChecksum)};
        EXPECT_EQ(owner.name, QStringLiteral("POKE_MON"));
        const StoreOutcome stored = storeBackup(dir.path(), owner, twin.title, taken);
        ASSERT_FALSE(stored.path.isEmpty()) << stored.error.toStdString();
        EXPECT_EQ(stored.path,
                  dir.filePath("POKE_MON-" + owner.identity + "-2026-03-01T10-00-00.sav"));
        firsts << stored.path;
        last = owner;
    }
    for (int i = 1; i <= kKeptBackupsPerName; ++i) {
        const StoreOutcome stored = storeBackup(dir.path(), last, "newer", taken.addSecs(i));
        ASSERT_TRUE(stored.pruneProblems.isEmpty());
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readAll(firsts[i]), QByteArray(twins[i].title)) << firsts[i].toStdString();
    EXPECT_FALSE(QFile::exists(firsts[3]));

    const QVector<StoredBackup> listed = listBackups(dir.path(), QStringLiteral("POKE_MON"));
    ASSERT_EQ(listed.size(), 3 + kKeptBackupsPerName);
    EXPECT_EQ(listed[0].identity, QStringLiteral("111234"));
    EXPECT_EQ(listed[0].taken, taken);
    EXPECT_EQ(listed.last().identity, last.identity);
}

// Backups filed before identities were kept stay where they are, are listed
// as their cartridge's, and no new backup rotates them away.
TEST(SaveVault, BackupsNamedByTitleAloneStay) {
    QTemporaryDir dir;
    const QDateTime start(QDate(2025, 6, 1), QTime(8, 0, 0));
    QStringList older;
    for (int day = 0; day < kKeptBackupsPerName; ++day) {
        older << dir.filePath(
            QString("TETRIS-%1.sav").arg(start.addDays(day).toString("yyyy-MM-dd'T'HH-mm-ss")));
        writeText(older.last(), "old");
    }
    const BackupOwner tetris{QStringLiteral("TETRIS"), gbCartridgeIdentity(0x0A, 0xBEEF)};
    for (int i = 0; i <= kKeptBackupsPerName; ++i)
        ASSERT_FALSE(
            storeBackup(dir.path(), tetris, "new", start.addYears(1).addSecs(i)).path.isEmpty());
    for (const QString &file : older)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    const QVector<StoredBackup> listed = listBackups(dir.path(), QStringLiteral("TETRIS"));
    ASSERT_EQ(listed.size(), 2 * kKeptBackupsPerName);
    EXPECT_EQ(listed[0].path, older[0]);
    EXPECT_TRUE(listed[0].identity.isEmpty());
    EXPECT_EQ(listed[0].taken, start);
    EXPECT_EQ(listed.last().identity, QStringLiteral("0ABEEF"));
}

// kavo-cli's NAME: the title as the user knows it, the identity, or both as
// the file has them.
TEST(SaveVault, ABackupAnswersToItsTitleOrItsIdentity) {
    StoredBackup named;
    named.name = QStringLiteral("POKE_MON");
    named.identity = QStringLiteral("8A0709");
    StoredBackup older;
    older.name = QStringLiteral("POKE_MON");
    struct Case {
        const char *asked;
        bool named;
        bool older;
    };
    const Case cases[] = {
        {"POKE MON", true, true},
        {"POKE.MON", true, true},
        {"POKE_MON", true, true},
        {"8A0709", true, false},
        {"8a0709", true, false},
        {"POKE_MON-8A0709", true, false},
        {"poke_mon-8a0709", true, false},
        {"POKE_MON-8A0708", false, false},
        {"8A070", false, false},
        {"POKE", false, false},
        {"", false, false},
        {"-", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(backupMatches(named, QString::fromLatin1(c.asked)), c.named);
        EXPECT_EQ(backupMatches(older, QString::fromLatin1(c.asked)), c.older);
    }
}

} // namespace
