// The lines a finished ROM dump gets: published digests, the GB/GBC header
// checks, the GBA complement and the known-good list and its look-up.
#include "cart/dump_check.h"
#include "cart/known_good_row.h"
#include "cart/tab_fields.h"
#include "cart_builder.h"
#include "crc_forge.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const std::string &text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Upper-case hex with leading zeros, as the check lines print values.
QString hexText(uint32_t value, int digits) {
    return QString("%1").arg(value, digits, 16, QChar('0')).toUpper();
}

QString sha1Text(const std::vector<uint8_t> &image) {
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()), int(image.size()));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QStringList linesFor(const std::vector<uint8_t> &image, bool gba) {
    return romDumpCheckLines(image.data(), image.size(), gba);
}

// Published check values: CRC-32 of "123456789" and SHA-1 of "abc".
TEST(DumpCheck, DigestsMatchPublishedVectors) {
    const std::vector<uint8_t> digits = bytesOf("123456789");
    EXPECT_EQ(imageCrc32(digits.data(), digits.size()), 0xCBF43926u);

    // Too short for a header: the digests and the look-up only.
    EXPECT_EQ(linesFor(bytesOf("abc"), false),
              QStringList({"CRC32: 352441C2", "SHA-1: a9993e364706816aba3e25717850c26c9cd0d89d",
                           "Not in the known-good list (CRC32 352441C2)"}));
}

// Fed as a dump arrives, in pieces of any size, the digests are those of the
// whole image; asking midway does not disturb what follows.
TEST(DumpCheck, DigestsFedPieceByPieceEqualTheWholeImages) {
    std::vector<uint8_t> image(300000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    const ImageDigests whole = imageDigests(image.data(), image.size());
    EXPECT_EQ(whole.crc32, imageCrc32(image.data(), image.size()));
    EXPECT_EQ(
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(whole.sha1), 20).toHex()),
        sha1Text(image));
    for (const size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{4096}, size_t{65537}}) {
        SCOPED_TRACE(piece);
        ImageDigester digester;
        for (size_t at = 0; at < image.size(); at += piece) {
            digester.add(image.data() + at, std::min(piece, image.size() - at));
            if (at == 128 * piece)
                (void)digester.digests();
        }
        EXPECT_EQ(digester.bytesAdded(), image.size());
        const ImageDigests fed = digester.digests();
        EXPECT_EQ(fed.crc32, whole.crc32);
        EXPECT_TRUE(std::equal(fed.sha1, fed.sha1 + 20, whole.sha1));
    }
    const ImageDigests lines = imageDigests(image.data(), image.size());
    EXPECT_EQ(romDumpCheckLines(image.data(), image.size(), true, &lines), linesFor(image, true));
}

std::vector<uint8_t> gbImage() {
    testcart::GbCartBuild build;
    build.cartType = 0x1B; // MBC5+RAM+BATTERY
    build.romSizeCode = 0x02;
    build.ramSizeCode = 0x03;
    return testcart::buildGbRom(build);
}

TEST(DumpCheck, GbCleanImagePassesBothChecks) {
    const QStringList lines = linesFor(gbImage(), false);
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[2], "Header checksum OK");
    EXPECT_EQ(lines[3], "Global checksum OK");
}

TEST(DumpCheck, GbFlippedBytesNameWhatTheHeaderExpectedAndWhatWasFound) {
    struct Case {
        size_t offset;
        bool headerOk;
    };
    // A content byte breaks only the global sum; a title byte breaks both.
    for (const Case &c : {Case{0x4321, true}, Case{0x0135, false}}) {
        SCOPED_TRACE(c.offset);
        std::vector<uint8_t> image = gbImage();
        const uint16_t stored = static_cast<uint16_t>((image[0x14E] << 8) | image[0x14F]);
        image[c.offset] ^= 0x01;
        const QStringList lines = linesFor(image, false);
        ASSERT_EQ(lines.size(), 5);
        if (c.headerOk) {
            EXPECT_EQ(lines[2], "Header checksum OK");
        } else {
            EXPECT_EQ(lines[2], QString("Header checksum mismatch: expected 0x%1, found 0x%2")
                                    .arg(hexText(image[0x14D], 2),
                                         hexText(gbHeaderChecksumOf(image.data()), 2)));
        }
        const uint16_t found = gbGlobalChecksumOf(image.data(), image.size());
        EXPECT_NE(found, stored);
        EXPECT_EQ(lines[3], QString("Global checksum mismatch: expected 0x%1, found 0x%2")
                                .arg(hexText(stored, 4), hexText(found, 4)));
    }
}

// A listed 1 MiB release of the built-in list: code FBME, CRC-32 C9EBC17D.
constexpr uint32_t kListedCrc = 0xC9EBC17D;
const char *const kListedName = "Classic NES Series - Bomberman (USA, Europe) [FBME]";

std::vector<uint8_t> listedGbaImage(uint32_t size = 1u << 20) {
    testcart::GbaCartBuild build;
    build.gameCode = "FBME";
    build.romSize = size;
    std::vector<uint8_t> image = testcart::buildGbaRom(build);
    testcart::forceCrc32(image, kListedCrc);
    return image;
}

std::vector<uint8_t> sha1Of(const std::vector<uint8_t> &image) {
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()), int(image.size()));
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    return std::vector<uint8_t>(digest.begin(), digest.end());
}

// The entry for image; its title goes to the end of titles.
KnownGoodDump entryFor(const std::vector<uint8_t> &image, KnownGoodSystem system, const char *code,
                       const char *title, std::string &titles) {
    KnownGoodDump dump{};
    dump.romSize = static_cast<uint32_t>(image.size());
    dump.crc32 = imageCrc32(image.data(), image.size());
    const std::vector<uint8_t> sha1 = sha1Of(image);
    std::copy(sha1.begin(), sha1.end(), dump.sha1);
    dump.system = system;
    std::snprintf(dump.code, sizeof dump.code, "%s", code);
    dump.titleAt = static_cast<uint32_t>(titles.size());
    titles += title;
    titles += '\0';
    return dump;
}

// The built-in table is searched by halving: one entry out of order and a
// listed dump is no longer found.
// An empty slot or a cartridge not making contact reads as one value
// throughout; one differing byte is a cartridge, however odd.
TEST(DumpCheck, BlankImageGetsItsWarningAndOnlyThen) {
    const QString warning("Warning: every byte of the dump is 0x%1: an empty slot, dirty "
                          "contacts or the wrong voltage?");
    struct Case {
        uint8_t fill;
        long odd; // position of one other byte, -1 for none
        bool gba;
        const char *value; // expected in the warning; nullptr: no warning
    } const cases[] = {
        {0xFF, -1, false, "FF"},    {0x00, -1, false, "00"},        {0xFF, -1, true, "FF"},
        {0x00, -1, true, "00"},     {0xFF, 0x7FFF, false, nullptr}, {0x00, 0, true, nullptr},
        {0x55, -1, false, nullptr},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> image(0x8000, c.fill);
        if (c.odd >= 0)
            image[static_cast<size_t>(c.odd)] ^= 1;
        const QStringList lines = linesFor(image, c.gba);
        const int found =
            static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const QString &l) {
                return l.startsWith("Warning: every byte");
            }));
        SCOPED_TRACE(lines.join('|').toStdString());
        if (c.value) {
            EXPECT_EQ(found, 1);
            EXPECT_TRUE(lines.contains(warning.arg(c.value)));
        } else {
            EXPECT_EQ(found, 0);
        }
    }
}

TEST(KnownGoodList, BuiltInTableIsStrictlyOrderedBySizeThenCrc) {
    const KnownGoodList list = builtinKnownGoodList();
    ASSERT_EQ(list.count, 8512u);
    for (size_t i = 1; i < list.count; ++i) {
        const KnownGoodDump &a = list.dumps[i - 1];
        const KnownGoodDump &b = list.dumps[i];
        ASSERT_TRUE(a.romSize < b.romSize || (a.romSize == b.romSize && a.crc32 < b.crc32))
            << "entries " << i - 1 << " and " << i;
    }
}

// The built-in list's first and last rows by key, and one from the middle,
// found by their published digests.
TEST(KnownGoodList, BuiltInEntriesAreFoundByTheirDigests) {
    const KnownGoodList list = builtinKnownGoodList();
    for (size_t i : {size_t{0}, list.count / 2, list.count - 1}) {
        const KnownGoodDump &entry = list.dumps[i];
        const KnownGoodMatch match = findKnownGoodDump(list, entry.system == KnownGoodSystem::Gba,
                                                       entry.romSize, entry.crc32, entry.sha1);
        EXPECT_EQ(match.dump, &entry) << list.titleOf(entry);
        EXPECT_TRUE(match.sha1Matches) << list.titleOf(entry);
    }
}

// Every row of the list the table is generated from is in it, found by its
// digests, with its own title and game code.
TEST(KnownGoodList, BuiltInTableHoldsEveryRowOfTheList) {
    std::ifstream in(KAVO_KNOWN_GOOD_LIST, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "cannot read " << KAVO_KNOWN_GOOD_LIST;
    const KnownGoodList list = builtinKnownGoodList();
    size_t rows = 0;
    while (std::getline(in, line)) {
        KnownGoodRow row;
        ASSERT_TRUE(parseKnownGoodRow(splitTabs(line), row).empty()) << line;
        ++rows;
        const KnownGoodMatch match =
            findKnownGoodDump(list, row.system == "gba", row.size, row.crc32, row.sha1);
        ASSERT_NE(match.dump, nullptr) << line;
        EXPECT_TRUE(match.sha1Matches) << line;
        EXPECT_EQ(list.titleOf(*match.dump), row.title) << line;
        EXPECT_STREQ(match.dump->code, row.code.c_str()) << line;
    }
    EXPECT_EQ(rows, list.count);
}

// The known-good line for GB, GBC and GBA images against a list built from
// the images themselves: listed, CRC-32 forged onto other content, absent, and
// listed under the other system.
TEST(DumpCheck, KnownGoodLineTellsListedForgedAndAbsentImages) {
    testcart::GbCartBuild gbBuild;
    gbBuild.cartType = 0x01;
    const std::vector<uint8_t> gb = testcart::buildGbRom(gbBuild);
    testcart::GbCartBuild gbcBuild;
    gbcBuild.cartType = 0x1B;
    gbcBuild.cgbFlag = 0xC0;
    gbcBuild.romSizeCode = 0x01;
    gbcBuild.ramSizeCode = 0x02;
    const std::vector<uint8_t> gbc = testcart::buildGbRom(gbcBuild);
    testcart::GbaCartBuild gbaBuild;
    gbaBuild.romSize = 1u << 20;
    const std::vector<uint8_t> gba = testcart::buildGbaRom(gbaBuild);

    std::string titles;
    std::vector<KnownGoodDump> entries = {
        entryFor(gb, KnownGoodSystem::Gb, "", "Test GB (World)", titles),
        entryFor(gbc, KnownGoodSystem::Gbc, "", "Test GBC (World)", titles),
        entryFor(gba, KnownGoodSystem::Gba, "KAVE", "Test GBA (World)", titles),
    };
    std::sort(entries.begin(), entries.end(), [](const KnownGoodDump &a, const KnownGoodDump &b) {
        return a.romSize != b.romSize ? a.romSize < b.romSize : a.crc32 < b.crc32;
    });
    const KnownGoodList list{entries.data(), entries.size(), titles.c_str()};
    const GameDatabase database = builtinGameDatabase();

    // Same size and CRC-32, other content: what a bad dump colliding with a
    // good one looks like.
    const auto forged = [](std::vector<uint8_t> image) {
        const uint32_t crc = imageCrc32(image.data(), image.size());
        image[image.size() / 2] ^= 0x5A;
        testcart::forceCrc32(image, crc);
        return image;
    };
    const auto flipped = [](std::vector<uint8_t> image) {
        image[image.size() / 2] ^= 0x5A;
        return image;
    };
    struct Case {
        const char *name;
        std::vector<uint8_t> image;
        bool gba;
        QString line; // the known-good line; "%1" stands for the image's CRC-32
        bool knownGood;
    };
    const QString forgedLine = "CRC-32 matches %2, but SHA-1 does not: not a known-good dump";
    const Case cases[] = {
        {"gb listed", gb, false, "Known good dump: Test GB (World)", true},
        {"gbc listed", gbc, false, "Known good dump: Test GBC (World)", true},
        {"gba listed", gba, true, "Known good dump: Test GBA (World) [KAVE]", true},
        {"gb forged", forged(gb), false, forgedLine.arg("Test GB (World)"), false},
        {"gbc forged", forged(gbc), false, forgedLine.arg("Test GBC (World)"), false},
        {"gba forged", forged(gba), true, forgedLine.arg("Test GBA (World) [KAVE]"), false},
        {"gb absent", flipped(gb), false, "Not in the known-good list (CRC32 %1)", false},
        {"gba absent", flipped(gba), true, "Not in the known-good list (CRC32 %1)", false},
        // A GBA entry never vouches for an image dumped as GB, nor the reverse.
        {"gba image as gb", gba, false, "Not in the known-good list (CRC32 %1)", false},
        {"gbc image as gba", gbc, true, "Not in the known-good list (CRC32 %1)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RomDumpCheck check =
            checkRomDump(c.image.data(), c.image.size(), c.gba, list, database);
        const uint32_t crc = imageCrc32(c.image.data(), c.image.size());
        QString expected = c.line;
        if (expected.contains("%1"))
            expected = expected.arg(hexText(crc, 8));
        // GB: two header checks; GBA: the complement. The known-good line ends.
        const int lineCount = c.gba ? 4 : 5;
        ASSERT_EQ(check.lines.size(), lineCount) << check.lines.join('\n').toStdString();
        EXPECT_EQ(check.lines[0], "CRC32: " + hexText(crc, 8));
        EXPECT_EQ(check.lines[lineCount - 1], expected);
        EXPECT_EQ(check.knownGood, c.knownGood);
    }
}

TEST(DumpCheck, GbaWithTheListedCrcButOtherContentIsNotKnownGood) {
    const std::vector<uint8_t> image = listedGbaImage();
    ASSERT_EQ(imageCrc32(image.data(), image.size()), kListedCrc);
    EXPECT_EQ(linesFor(image, true),
              QStringList({"CRC32: C9EBC17D", "SHA-1: " + sha1Text(image), "Complement check OK",
                           QString("CRC-32 matches ") + kListedName +
                               ", but SHA-1 does not: not a known-good dump"}));
}

TEST(DumpCheck, GbaWrongSizeAndBrokenComplementAreNamed) {
    // The listed CRC at twice the size: the size is part of what is known.
    std::vector<uint8_t> image = listedGbaImage(2u << 20);
    image[0xBD] ^= 0xFF;
    testcart::forceCrc32(image, kListedCrc);
    const QStringList lines = linesFor(image, true);
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[2],
              QString("Complement check mismatch: expected 0x%1, found 0x%2")
                  .arg(hexText(image[0xBD], 2), hexText(gbaComplementOf(image.data()), 2)));
    EXPECT_EQ(lines[3], "Not in the known-good list (CRC32 C9EBC17D)");
    EXPECT_EQ(lines[4],
              "The game database lists 1048576 bytes of ROM for FBME; 2097152 bytes were dumped.");
}

TEST(DumpCheck, GbaUnreadableCodeGetsNoDatabaseLine) {
    std::vector<uint8_t> image = listedGbaImage(2u << 20);
    std::fill(image.begin() + 0xAC, image.begin() + 0xB0, 0xFF);
    const QStringList lines = linesFor(image, true);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].startsWith("Not in the known-good list (CRC32 "));
}

} // namespace
