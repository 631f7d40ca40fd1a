#include "cart/dump_check.h"

#include "cart/gba_header.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cstring>
#include <nettle/sha1.h>
#include <zlib.h>

namespace {

// GB/GBC header layout.
constexpr size_t kGbHeaderChecksumStart = 0x134;
constexpr size_t kGbHeaderChecksumEnd = 0x14C; // inclusive
constexpr size_t kGbHeaderChecksum = 0x14D;
constexpr size_t kGbGlobalChecksum = 0x14E; // big-endian, two bytes
constexpr size_t kGbHeaderEnd = 0x150;

// GBA header layout.
constexpr size_t kGbaComplementStart = 0xA0;
constexpr size_t kGbaComplementEnd = 0xBC; // inclusive
constexpr size_t kGbaComplement = 0xBD;
constexpr size_t kGbaGameCode = 0xAC;
constexpr size_t kGbaHeaderEnd = 0xC0;

// Texts are marked where they stand, in a context of their own: the worker
// logs these lines, but the checks do not belong to any one front end.
QString translated(const char *text) {
    return QCoreApplication::translate("DumpCheck", text);
}

QString hex(uint32_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// "Header checksum OK", or what the header holds against what the data give.
QString checkLine(const char *okText, const char *mismatchText, uint32_t stored, uint32_t computed,
                  int digits) {
    if (stored == computed)
        return translated(okText);
    return translated(mismatchText).arg(hex(stored, digits), hex(computed, digits));
}

void addGbLines(QStringList &lines, const uint8_t *image, size_t size) {
    if (size < kGbHeaderEnd)
        return;
    lines << checkLine(
        QT_TRANSLATE_NOOP("DumpCheck", "Header checksum OK"),
        QT_TRANSLATE_NOOP("DumpCheck", "Header checksum mismatch: expected 0x%1, found 0x%2"),
        image[kGbHeaderChecksum], gbHeaderChecksumOf(image), 2);
    const uint32_t stored =
        (uint32_t{image[kGbGlobalChecksum]} << 8) | image[kGbGlobalChecksum + 1];
    lines << checkLine(
        QT_TRANSLATE_NOOP("DumpCheck", "Global checksum OK"),
        QT_TRANSLATE_NOOP("DumpCheck", "Global checksum mismatch: expected 0x%1, found 0x%2"),
        stored, gbGlobalChecksumOf(image, size), 4);
}

// The game code as the header holds it, or empty when those bytes are not a
// code (an unreadable cartridge gives 0xFF or zeros there).
QByteArray gameCode(const uint8_t *image) {
    QByteArray code(reinterpret_cast<const char *>(image + kGbaGameCode), 4);
    for (char c : code) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return QByteArray();
    }
    return code;
}

void addGbaLines(QStringList &lines, const uint8_t *image, size_t size) {
    if (size < kGbaHeaderEnd)
        return;
    lines << checkLine(
        QT_TRANSLATE_NOOP("DumpCheck", "Complement check OK"),
        QT_TRANSLATE_NOOP("DumpCheck", "Complement check mismatch: expected 0x%1, found 0x%2"),
        image[kGbaComplement], gbaComplementOf(image), 2);
}

// The title as the list names it, with the GBA game code beside it when the
// list has one.
QString listedName(const KnownGoodList &list, const KnownGoodDump &dump) {
    const QString title = QString::fromUtf8(list.titleOf(dump));
    if (dump.code[0] == '\0')
        return title;
    return QStringLiteral("%1 [%2]").arg(title, QString::fromLatin1(dump.code));
}

// A GBA image that is not a known-good dump but whose header code the game
// database lists at another size: most often the panel's ROM size was wrong.
void addDatabaseSizeLine(QStringList &lines, const uint8_t *image, size_t size,
                         const GameDatabase &database) {
    if (size < kGbaHeaderEnd)
        return;
    const QByteArray code = gameCode(image);
    if (code.isEmpty())
        return;
    const long record = findGameRecord(database, QString::fromLatin1(code));
    if (record < 0)
        return;
    const QByteArray listed(database.records[record].romSize);
    if (listed.toULongLong() != size) {
        lines << translated(
                     QT_TRANSLATE_NOOP(
                         "DumpCheck",
                         "The game database lists %1 bytes of ROM for %2; %3 bytes were dumped."))
                     .arg(QString::fromLatin1(listed), QString::fromLatin1(code))
                     .arg(size);
    }
}

} // namespace

uint32_t imageCrc32(const uint8_t *image, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), image, size));
}

static_assert(sizeof(sha1_ctx) <= 128 && alignof(sha1_ctx) <= 16,
              "ImageDigester's room for the SHA-1 state");

ImageDigester::ImageDigester() : crc_(static_cast<uint32_t>(crc32_z(0, nullptr, 0))) {
    sha1_init(reinterpret_cast<sha1_ctx *>(sha1State_));
}

void ImageDigester::add(const uint8_t *data, size_t size) {
    crc_ = static_cast<uint32_t>(crc32_z(crc_, data, size));
    sha1_update(reinterpret_cast<sha1_ctx *>(sha1State_), size, data);
    added_ += size;
}

ImageDigests ImageDigester::digests() const {
    ImageDigests out;
    out.crc32 = crc_;
    // Finishing resets the state: finish a copy, so more can still be added.
    sha1_ctx copy;
    std::memcpy(&copy, sha1State_, sizeof copy);
    sha1_digest(&copy, sizeof out.sha1, out.sha1);
    return out;
}

ImageDigests imageDigests(const uint8_t *image, size_t size) {
    ImageDigester digester;
    digester.add(image, size);
    return digester.digests();
}

uint8_t gbHeaderChecksumOf(const uint8_t *image) {
    uint8_t sum = 0;
    for (size_t i = kGbHeaderChecksumStart; i <= kGbHeaderChecksumEnd; ++i)
        sum = static_cast<uint8_t>(sum - image[i] - 1);
    return sum;
}

uint16_t gbGlobalChecksumOf(const uint8_t *image, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        if (i != kGbGlobalChecksum && i != kGbGlobalChecksum + 1)
            sum += image[i];
    }
    return static_cast<uint16_t>(sum);
}

uint8_t gbaComplementOf(const uint8_t *image) {
    uint8_t sum = 0;
    for (size_t i = kGbaComplementStart; i <= kGbaComplementEnd; ++i)
        sum = static_cast<uint8_t>(sum - image[i]);
    return static_cast<uint8_t>(sum - 0x19);
}

namespace {

// A slot that drives nothing reads as one value throughout: 0xFF where the
// bus floats high, 0x00 where it is pulled low. The header checks below
// would then list failures that hide the plain cause.
void addBlankLine(QStringList &lines, const uint8_t *image, size_t size) {
    const int fill = uniformFill(image, size);
    if (fill < 0)
        return;
    lines << translated(QT_TRANSLATE_NOOP("DumpCheck",
                                          "Warning: every byte of the dump is 0x%1: an empty "
                                          "slot, dirty contacts or the wrong voltage?"))
                 .arg(hex(static_cast<uint32_t>(fill), 2));
}

} // namespace

int uniformFill(const uint8_t *image, size_t size) {
    if (size == 0 || (image[0] != 0xFF && image[0] != 0x00))
        return -1;
    if (std::find_if(image, image + size, [first = image[0]](uint8_t b) { return b != first; }) !=
        image + size)
        return -1;
    return image[0];
}

QStringList romDumpCheckLines(const uint8_t *image, size_t size, bool gba,
                              const ImageDigests *digests) {
    return checkRomDump(image, size, gba, digests ? *digests : imageDigests(image, size),
                        builtinKnownGoodList(), builtinGameDatabase())
        .lines;
}

RomDumpCheck checkRomDump(const uint8_t *image, size_t size, bool gba,
                          const KnownGoodList &knownGood, const GameDatabase &database) {
    return checkRomDump(image, size, gba, imageDigests(image, size), knownGood, database);
}

RomDumpCheck checkRomDump(const uint8_t *image, size_t size, bool gba, const ImageDigests &digests,
                          const KnownGoodList &knownGood, const GameDatabase &database) {
    const uint32_t crc = digests.crc32;
    const QByteArray sha1(reinterpret_cast<const char *>(digests.sha1), sizeof digests.sha1);
    RomDumpCheck check;
    QStringList &lines = check.lines;
    lines << translated(QT_TRANSLATE_NOOP("DumpCheck", "CRC32: %1")).arg(hex(crc, 8));
    lines << translated(QT_TRANSLATE_NOOP("DumpCheck", "SHA-1: %1"))
                 .arg(QString::fromLatin1(sha1.toHex()));
    addBlankLine(lines, image, size);
    if (gba)
        addGbaLines(lines, image, size);
    else
        addGbLines(lines, image, size);

    const KnownGoodMatch match =
        size > UINT32_MAX ? KnownGoodMatch{}
                          : findKnownGoodDump(knownGood, gba, static_cast<uint32_t>(size), crc,
                                              reinterpret_cast<const uint8_t *>(sha1.constData()));
    if (match.dump != nullptr && match.sha1Matches) {
        check.knownGood = true;
        lines << translated(QT_TRANSLATE_NOOP("DumpCheck", "Known good dump: %1"))
                     .arg(listedName(knownGood, *match.dump));
        return check;
    }
    if (match.dump != nullptr) {
        lines << translated(QT_TRANSLATE_NOOP(
                                "DumpCheck",
                                "CRC-32 matches %1, but SHA-1 does not: not a known-good dump"))
                     .arg(listedName(knownGood, *match.dump));
    } else {
        lines << translated(QT_TRANSLATE_NOOP("DumpCheck", "Not in the known-good list (CRC32 %1)"))
                     .arg(hex(crc, 8));
    }
    if (gba)
        addDatabaseSizeLine(lines, image, size, database);
    return check;
}
