#include "cart/gb_header.h"

#include "cart/header_logos.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t kTitleOffset = 0x0134;
constexpr size_t kTitleSize = 16; // the CGB flag at 0x0143 counts as title when non-zero
constexpr size_t kColourFlagOffset = 0x0143;
constexpr size_t kRomVersionOffset = 0x014C;
constexpr size_t kRomSizeOffset = 0x0148;
constexpr size_t kRamSizeOffset = 0x0149;
constexpr size_t kHeaderChecksumOffset = 0x014D;
constexpr size_t kGlobalChecksumOffset = 0x014E;

struct SizeCode {
    uint8_t code;
    uint32_t bytes;
};

constexpr uint32_t kDefaultRomSize = 32768; // unknown codes: the smallest ROM, two banks

const SizeCode kRomSizes[] = {
    {0x00, 32768},   // 00h   2 banks of 16 KB
    {0x01, 65536},   // 01h   4 banks
    {0x02, 131072},  // 02h   8 banks
    {0x03, 262144},  // 03h  16 banks
    {0x04, 524288},  // 04h  32 banks
    {0x05, 1048576}, // 05h  64 banks
    {0x06, 2097152}, // 06h 128 banks
    {0x07, 4194304}, // 07h 256 banks
    {0x08, 8388608}, // 08h 512 banks
    {0x52, 2097152}, // 52h 72 banks, taken as the next listed size
    {0x53, 2097152}, // 53h 80 banks, likewise
    {0x54, 2097152}, // 54h 96 banks, likewise
};

// Code 0x00 means "none" except on MBC2, whose RAM is inside the controller
// and is not declared by the header (see kMbc2InternalRamSize).
const SizeCode kRamSizes[] = {
    {0x00, 0},       // 00h none
    {0x01, 2048},    // 01h 2 KB
    {0x02, 8192},    // 02h 8 KB, one bank
    {0x03, 32768},   // 03h 4 banks
    {0x04, 131072},  // 04h 16 banks
    {0x05, 65536},   // 05h 8 banks: the header lists the larger size first
    {0x06, 262144},  // 06h
    {0x07, 512},     // 07h
    {0x08, 1048576}, // 08h
    {0x09, 2097152}, // 09h
};

// MBC2 carries 512 half-bytes of RAM on the controller chip.
constexpr uint32_t kMbc2InternalRamSize = 512;

uint32_t lookUpSize(const SizeCode *table, size_t rows, uint8_t code, uint32_t fallback) {
    for (size_t i = 0; i < rows; ++i) {
        if (table[i].code == code)
            return table[i].bytes;
    }
    return fallback;
}

QString codeText(uint8_t code) {
    return QStringLiteral("code 0x%1")
        .arg(QString::number(code, 16).rightJustified(2, QLatin1Char('0')).toUpper());
}

// The sizes the settings offer for GB save RAM.
constexpr uint32_t kOfferedRamSizes[] = {512, 8192, 32768, 65536, 131072};

QString ramSizeProblem(const GbCartType &type, uint8_t ramCode, uint32_t ramSize) {
    bool known = false;
    for (const SizeCode &size : kRamSizes)
        known = known || size.code == ramCode;
    if (!known)
        return QStringLiteral("unknown size, ") + codeText(ramCode);
    if (ramSize == 0) {
        if (type.ram)
            return QStringLiteral("0 bytes, ") + codeText(ramCode) +
                   QStringLiteral(", on a cartridge type with RAM");
        return QString();
    }
    if (std::find(std::begin(kOfferedRamSizes), std::end(kOfferedRamSizes), ramSize) !=
        std::end(kOfferedRamSizes))
        return QString();
    const QString size = ramSize % 1024 == 0 ? QStringLiteral("%1 KB").arg(ramSize / 1024)
                                             : QStringLiteral("%1 bytes").arg(ramSize);
    return size + QStringLiteral(", ") + codeText(ramCode);
}

} // namespace

bool decodeGbHeader(const uint8_t *header, GbHeaderInfo &info) {
    if (std::memcmp(header + kGbLogoOffset, kGbLogo, kGbLogoSize) != 0)
        return false;

    char title[kTitleSize + 1] = {};
    std::memcpy(title, header + kTitleOffset, kTitleSize);
    // The title is cartridge data shown in a log and on a terminal: a control
    // byte there must not start a new line or drive the terminal.
    for (char &c : title) {
        if (c != 0 && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F))
            c = '?';
    }
    info.title = QString::fromUtf8(title);
    info.colourFlag = header[kColourFlagOffset];
    info.colour = (info.colourFlag & 0x80) != 0;
    info.romVersion = header[kRomVersionOffset];

    const uint8_t typeCode = header[kGbCartTypeOffset];
    info.type = gbCartType(typeCode);
    info.cartTypeName = QString::fromLatin1(info.type.name);
    if (info.type.controller == GbController::Unlisted)
        info.cartTypeName += QString::number(typeCode);

    info.romSize =
        lookUpSize(kRomSizes, std::size(kRomSizes), header[kRomSizeOffset], kDefaultRomSize);
    info.romSizeListed = std::any_of(
        std::begin(kRomSizes), std::end(kRomSizes),
        [code = header[kRomSizeOffset]](const SizeCode &size) { return size.code == code; });

    const uint8_t ramCode = header[kRamSizeOffset];
    info.ramSize = lookUpSize(kRamSizes, std::size(kRamSizes), ramCode, 0);
    if (ramCode == 0x00 && info.type.controller == GbController::Mbc2)
        info.ramSize = kMbc2InternalRamSize;
    info.ramSizeProblem = ramSizeProblem(info.type, ramCode, info.ramSize);
    info.headerChecksum = header[kHeaderChecksumOffset];
    info.globalChecksum = static_cast<uint16_t>(header[kGlobalChecksumOffset] << 8 |
                                                header[kGlobalChecksumOffset + 1]);
    return true;
}
