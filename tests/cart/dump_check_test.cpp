// The lines a finished ROM dump gets: published digests, the GB/GBC header
// checks, the GBA complement and the known-good list.
#include "cart_builder.h"
#include "crc_forge.h"
#include "dump_check.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <algorithm>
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

    // Too short for a header: only the digests.
    EXPECT_EQ(linesFor(bytesOf("abc"), false),
              QStringList({"CRC32: 352441C2", "SHA-1: a9993e364706816aba3e25717850c26c9cd0d89d"}));
}

std::vector<uint8_t> gbImage() {
    testcart::GbCartSpec spec;
    spec.cartType = 0x1B; // MBC5+RAM+BATTERY
    spec.romSizeCode = 0x02;
    spec.ramSizeCode = 0x03;
    return testcart::buildGbRom(spec);
}

TEST(DumpCheck, GbCleanImagePassesBothChecks) {
    const QStringList lines = linesFor(gbImage(), false);
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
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
        ASSERT_EQ(lines.size(), 4);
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

// A listed 1 MiB release: code FBME, CRC-32 C9EBC17D.
constexpr uint32_t kListedCrc = 0xC9EBC17D;
const char *const kListedTitle = "Classic NES Series - Bomberman (USA, Europe)";

std::vector<uint8_t> listedGbaImage(uint32_t size = 1u << 20) {
    testcart::GbaCartSpec spec;
    spec.gameCode = "FBME";
    spec.romSize = size;
    std::vector<uint8_t> image = testcart::buildGbaRom(spec);
    testcart::forceCrc32(image, kListedCrc);
    return image;
}

TEST(DumpCheck, GbaImageWithListedCrcIsVerified) {
    const std::vector<uint8_t> image = listedGbaImage();
    ASSERT_EQ(imageCrc32(image.data(), image.size()), kListedCrc);
    EXPECT_EQ(linesFor(image, true),
              QStringList({"CRC32: C9EBC17D", "SHA-1: " + sha1Text(image), "Complement check OK",
                           QString("Verified good dump: ") + kListedTitle}));
}

TEST(DumpCheck, GbaOneFlippedByteIsNotKnownGood) {
    std::vector<uint8_t> image = listedGbaImage();
    image[0x80000] ^= 0x40;
    const uint32_t crc = imageCrc32(image.data(), image.size());
    const QStringList lines = linesFor(image, true);
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[2], "Complement check OK");
    EXPECT_EQ(lines[3], QString("Not a known good dump (CRC32 %1)").arg(hexText(crc, 8)));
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
    EXPECT_EQ(lines[3], "Not a known good dump (CRC32 C9EBC17D)");
    EXPECT_EQ(lines[4],
              "The game database lists 1048576 bytes of ROM for FBME; 2097152 bytes were dumped.");
}

TEST(DumpCheck, GbaUnreadableCodeGetsNoDatabaseLine) {
    std::vector<uint8_t> image = listedGbaImage();
    std::fill(image.begin() + 0xAC, image.begin() + 0xB0, 0xFF);
    const QStringList lines = linesFor(image, true);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].startsWith("Not a known good dump (CRC32 "));
}

} // namespace
