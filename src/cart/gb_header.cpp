#include "cart/gb_header.h"

#include "cart/header_logos.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t kTitleOffset = 0x0134;
constexpr size_t kTitleSize = 16; // the CGB flag at 0x0143 counts as title when non-zero
constexpr size_t kColourFlagOffset = 0x0143;
constexpr size_t kCartTypeOffset = 0x0147;
constexpr size_t kRomSizeOffset = 0x0148;
constexpr size_t kRamSizeOffset = 0x0149;
constexpr size_t kHeaderChecksumOffset = 0x014D;
constexpr size_t kGlobalChecksumOffset = 0x014E;

using C = GbController;

struct CartType {
    uint8_t code;
    const char *name;
    GbController controller;
};

const CartType kCartTypes[] = {
    {0x00, "ROM ONLY", C::None},                  // 00h no controller, 32 KB
    {0x01, "ROM+MBC1", C::Mbc1},                  // 01h
    {0x02, "ROM+MBC1+RAM", C::Mbc1},              // 02h
    {0x03, "ROM+MBC1+RAM+BATT", C::Mbc1},         // 03h
    {0x05, "ROM+MBC2", C::Mbc2},                  // 05h 512x4 bit RAM inside the controller
    {0x06, "ROM+MBC2+BATTERY", C::Mbc2},          // 06h
    {0x08, "ROM+RAM", C::None},                   // 08h
    {0x09, "ROM+RAM+BATTERY", C::None},           // 09h
    {0x0B, "ROM+MMMO1", C::Mmm01},                // 0Bh
    {0x0C, "ROM+MMMO1+SRAM", C::Mmm01},           // 0Ch
    {0x0D, "ROM+MMMO1+SRAM+BATT", C::Mmm01},      // 0Dh
    {0x0F, "ROM+MBC3+TIMER+BATT", C::Mbc3},       // 0Fh real-time clock
    {0x10, "ROM+MBC3+TIMER+RAM+BAT", C::Mbc3},    // 10h
    {0x11, "ROM+MBC3", C::Mbc3},                  // 11h
    {0x12, "ROM+MBC3+RAM", C::Mbc3},              // 12h
    {0x13, "ROM+MBC3+RAM+BATT", C::Mbc3},         // 13h
    {0x15, "ROM+MBC4", C::Mbc4},                  // 15h
    {0x16, "ROM+MBC4+RAM", C::Mbc4},              // 16h
    {0x17, "ROM+MBC4+RAM+BATTERY", C::Mbc4},      // 17h
    {0x19, "ROM+MBC5", C::Mbc5},                  // 19h
    {0x1A, "ROM+MBC5+RAM", C::Mbc5},              // 1Ah
    {0x1B, "ROM+MBC5+RAM+BATT", C::Mbc5},         // 1Bh
    {0x1C, "ROM+MBC5+RUMBLE", C::Mbc5},           // 1Ch rumble motor on a RAM bank bit
    {0x1D, "ROM+MBC5+RUMBLE+SRAM", C::Mbc5},      // 1Dh
    {0x1E, "ROM+MBC5+RUMBLE+SRAM+BATT", C::Mbc5}, // 1Eh
    {0x1F, "Pocket Camera", C::PocketCamera},     // 1Fh
    {0x22, "ROM+MBC7+BATT", C::Mbc7},             // 22h accelerometer and serial EEPROM
    {0x55, "GameGenie", C::CheatDevice},          // 55h
    {0x56, "GameShark V3.0", C::CheatDevice},     // 56h
    {0xFC, "POCKET CAMERA", C::PocketCamera},     // FCh
    {0xFD, "Bandai TAMA5", C::Tama5},             // FDh
    {0xFE, "Hudson HuC-3", C::HuC3},              // FEh
    {0xFF, "HuC1+RAM+BATTERY", C::HuC1},          // FFh
};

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

bool typeHasRam(uint8_t typeCode) {
    for (const CartType &type : kCartTypes) {
        if (type.code == typeCode)
            return std::strstr(type.name, "RAM") != nullptr;
    }
    return false;
}

// The sizes the settings offer for GB save RAM.
constexpr uint32_t kOfferedRamSizes[] = {512, 8192, 32768, 65536, 131072};

QString ramSizeProblem(uint8_t typeCode, uint8_t ramCode, uint32_t ramSize,
                       GbController controller) {
    bool known = false;
    for (const SizeCode &size : kRamSizes)
        known = known || size.code == ramCode;
    if (!known)
        return QStringLiteral("unknown size, ") + codeText(ramCode);
    if (ramSize == 0) {
        if (controller != GbController::Mbc2 && typeHasRam(typeCode))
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
    info.colour = (header[kColourFlagOffset] & 0x80) != 0;

    const uint8_t typeCode = header[kCartTypeOffset];
    info.controller = GbController::Unlisted;
    info.cartTypeName = QStringLiteral("Unknow Cartridge Type") + QString::number(typeCode);
    for (const CartType &type : kCartTypes) {
        if (type.code == typeCode) {
            info.cartTypeName = QString::fromLatin1(type.name);
            info.controller = type.controller;
            break;
        }
    }

    info.romSize =
        lookUpSize(kRomSizes, std::size(kRomSizes), header[kRomSizeOffset], kDefaultRomSize);

    const uint8_t ramCode = header[kRamSizeOffset];
    info.ramSize = lookUpSize(kRamSizes, std::size(kRamSizes), ramCode, 0);
    if (ramCode == 0x00 && info.controller == GbController::Mbc2)
        info.ramSize = kMbc2InternalRamSize;
    info.ramSizeProblem = ramSizeProblem(typeCode, ramCode, info.ramSize, info.controller);
    info.headerChecksum = header[kHeaderChecksumOffset];
    info.globalChecksum = static_cast<uint16_t>(header[kGlobalChecksumOffset] << 8 |
                                                header[kGlobalChecksumOffset + 1]);
    return true;
}
