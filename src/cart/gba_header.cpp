#include "cart/gba_header.h"

#include "cart/header_logos.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr size_t kTitleOffset = 0xA0;
constexpr size_t kTitleSize = 12;
constexpr size_t kGameCodeOffset = 0xAC;
constexpr size_t kGameCodeSize = 4;
constexpr size_t kComplementOffset = 0xBD;

struct SaveType {
    const char *name;
    uint32_t ramSize;
    GbaSaveType ramType;
};

// Matched as substrings in this order, so each short name comes after the
// longer names that contain it.
const SaveType kSaveTypes[] = {
    {"gba_sram", 32768, GbaSaveSram},        // 256 Kbit battery-backed SRAM
    {"gba_eeprom_4k", 512, GbaSaveEeprom},   // 4 Kbit serial EEPROM
    {"gba_eeprom_64k", 8192, GbaSaveEeprom}, // 64 Kbit serial EEPROM
    {"gba_eeprom", 512, GbaSaveEeprom},      // EEPROM of unknown size: the smaller
    {"gba_flash_512", 65536, GbaSaveFlash},  // 512 Kbit flash
    {"gba_flash_1m", 131072, GbaSaveFlash},  // 1 Mbit flash, two 64 KB banks
    {"gba_flash", 65536, GbaSaveFlash},      // flash of unknown size: one bank
};

// Text up to the first zero byte of a fixed-width field.
QByteArray fieldBytes(const char *field, size_t width) {
    return QByteArray(field, static_cast<int>(qstrnlen(field, static_cast<uint>(width))));
}

template <size_t N> QByteArray fieldBytes(const char (&field)[N]) {
    return fieldBytes(field, N);
}

// A header field as text: up to its first zero byte, with control bytes
// shown as '?' so that they never drive a terminal or break a log line.
QString headerText(const uint8_t *field, size_t width) {
    QByteArray bytes = fieldBytes(reinterpret_cast<const char *>(field), width);
    for (char &c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return QString::fromLatin1(bytes);
}

// A decimal integer as the C library's atol reads one: leading white space,
// an optional sign, then digits up to the first other character; 0 without
// digits. Values beyond the range of long are held at its limit.
long parseDecimal(const QByteArray &text) {
    int i = 0;
    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value > (LONG_MAX - digit) / 10) {
            value = LONG_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace

bool isGameCode(const QString &code) {
    if (code.size() != static_cast<int>(kGameCodeSize))
        return false;
    return std::all_of(code.begin(), code.end(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

long findGameRecord(const GameDatabase &database, const QString &code) {
    if (!isGameCode(code))
        return -1;
    for (size_t i = 0; i < database.count; ++i) {
        const QString serial = QString::fromUtf8(
            fieldBytes(database.serials ? database.serials[i] : database.records[i].serial));
        if (serial.contains(code, Qt::CaseSensitive))
            return static_cast<long>(i);
    }
    return -1;
}

bool decodeGbaHeader(const uint8_t *header, GbaHeaderInfo &info) {
    return decodeGbaHeader(header, info, builtinGameDatabase());
}

bool decodeGbaHeader(const uint8_t *header, GbaHeaderInfo &info, const GameDatabase &database) {
    if (std::memcmp(header + kGbaLogoOffset, kGbaLogo, kGbaLogoSize) != 0)
        return false;

    const char *codeField = reinterpret_cast<const char *>(header + kGameCodeOffset);
    const QString code = QString::fromUtf8(fieldBytes(codeField, kGameCodeSize));
    info.gameCode = headerText(header + kGameCodeOffset, kGameCodeSize);
    info.headerTitle = headerText(header + kTitleOffset, kTitleSize);
    std::memcpy(info.gameCodeBytes, header + kGameCodeOffset, kGameCodeSize);
    info.complementCheck = header[kComplementOffset];

    const long index = findGameRecord(database, code);
    if (index < 0) {
        info.romSize = 0;
        info.ramSize = 0;
        info.ramType = GbaSaveSram;
        return true;
    }

    const GameRecord &record = database.records[index];
    info.title = QString::fromLocal8Bit(fieldBytes(record.title));
    info.year = QString::fromLocal8Bit(fieldBytes(record.year));
    info.publisher = QString::fromLocal8Bit(fieldBytes(record.publisher));
    info.serial = QString::fromLocal8Bit(fieldBytes(record.serial));
    info.romSize = static_cast<uint32_t>(parseDecimal(fieldBytes(record.romSize)));

    info.ramSize = 0;
    info.ramType = GbaSaveSram;
    const QString saveType = QString::fromUtf8(fieldBytes(record.saveType));
    for (const SaveType &type : kSaveTypes) {
        if (saveType.contains(QLatin1String(type.name), Qt::CaseSensitive)) {
            info.ramSize = type.ramSize;
            info.ramType = type.ramType;
            break;
        }
    }
    return true;
}
