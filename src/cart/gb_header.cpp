#include "gb_header.h"

#include "header_logos.h"

#include <cstring>
#include <iterator>

namespace {

constexpr size_t kTitleOffset = 0x0134;
constexpr size_t kTitleSize = 16; // the CGB flag at 0x0143 counts as title when non-zero
constexpr size_t kCartTypeOffset = 0x0147;
constexpr size_t kRomSizeOffset = 0x0148;
constexpr size_t kRamSizeOffset = 0x0149;

// Rows of the settings' memory-controller list.
enum MapperRow : int {
    RowNone = 0,
    RowMbc1 = 1,
    RowMbc2 = 2,
    RowMbc3 = 3,
    RowMbc5 = 4,
    RowMbc7 = 5,
    RowTama5 = 6,
};

// Controllers without a list row of their own keep the MBC5 row, the one the
// settings panel starts on.
constexpr int kPresetMapperRow = RowMbc5;

struct CartType {
    uint8_t code;
    const char *name;
    int mapperRow;
};

const CartType kCartTypes[] = {
    {0x00, "ROM ONLY", RowNone},                  // 00h no controller, 32 KB
    {0x01, "ROM+MBC1", RowMbc1},                  // 01h
    {0x02, "ROM+MBC1+RAM", RowMbc1},              // 02h
    {0x03, "ROM+MBC1+RAM+BATT", RowMbc1},         // 03h
    {0x05, "ROM+MBC2", RowMbc2},                  // 05h 512x4 bit RAM inside the controller
    {0x06, "ROM+MBC2+BATTERY", RowMbc2},          // 06h
    {0x08, "ROM+RAM", RowNone},                   // 08h
    {0x09, "ROM+RAM+BATTERY", RowNone},           // 09h
    {0x0B, "ROM+MMMO1", RowNone},                 // 0Bh
    {0x0C, "ROM+MMMO1+SRAM", RowNone},            // 0Ch
    {0x0D, "ROM+MMMO1+SRAM+BATT", RowNone},       // 0Dh
    {0x0F, "ROM+MBC3+TIMER+BATT", RowMbc3},       // 0Fh real-time clock
    {0x10, "ROM+MBC3+TIMER+RAM+BAT", RowMbc3},    // 10h
    {0x11, "ROM+MBC3", RowMbc3},                  // 11h
    {0x12, "ROM+MBC3+RAM", RowMbc3},              // 12h
    {0x13, "ROM+MBC3+RAM+BATT", RowMbc3},         // 13h
    {0x15, "ROM+MBC4", RowMbc5},                  // 15h
    {0x16, "ROM+MBC4+RAM", RowMbc5},              // 16h
    {0x17, "ROM+MBC4+RAM+BATTERY", RowMbc5},      // 17h
    {0x19, "ROM+MBC5", RowMbc5},                  // 19h
    {0x1A, "ROM+MBC5+RAM", RowMbc5},              // 1Ah
    {0x1B, "ROM+MBC5+RAM+BATT", RowMbc5},         // 1Bh
    {0x1C, "ROM+MBC5+RUMBLE", RowMbc5},           // 1Ch rumble motor on a RAM bank bit
    {0x1D, "ROM+MBC5+RUMBLE+SRAM", RowMbc5},      // 1Dh
    {0x1E, "ROM+MBC5+RUMBLE+SRAM+BATT", RowMbc5}, // 1Eh
    {0x1F, "Pocket Camera", kPresetMapperRow},    // 1Fh
    {0x22, "ROM+MBC7+BATT", RowMbc7},             // 22h accelerometer and serial EEPROM
    {0x55, "GameGenie", kPresetMapperRow},        // 55h
    {0x56, "GameShark V3.0", kPresetMapperRow},   // 56h
    {0xFC, "POCKET CAMERA", RowMbc5},             // FCh MBC5-like banking, 128 KiB RAM
    {0xFD, "Bandai TAMA5", kPresetMapperRow},     // FDh keeps the preset, not the TAMA5 row
    {0xFE, "Hudson HuC-3", kPresetMapperRow},     // FEh
    {0xFF, "HuC1+RAM+BATTERY", RowTama5},         // FFh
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

} // namespace

bool decodeGbHeader(const uint8_t *header, GbHeaderInfo &info) {
    if (std::memcmp(header + kGbLogoOffset, kGbLogo, kGbLogoSize) != 0)
        return false;

    char title[kTitleSize + 1] = {};
    std::memcpy(title, header + kTitleOffset, kTitleSize);
    info.title = QString::fromUtf8(title);

    const uint8_t typeCode = header[kCartTypeOffset];
    info.mapperRow = kPresetMapperRow;
    info.cartTypeName = QStringLiteral("Unknow Cartridge Type") + QString::number(typeCode);
    for (const CartType &type : kCartTypes) {
        if (type.code == typeCode) {
            info.cartTypeName = QString::fromLatin1(type.name);
            info.mapperRow = type.mapperRow;
            break;
        }
    }

    info.romSize =
        lookUpSize(kRomSizes, std::size(kRomSizes), header[kRomSizeOffset], kDefaultRomSize);

    const uint8_t ramCode = header[kRamSizeOffset];
    info.ramSize = lookUpSize(kRamSizes, std::size(kRamSizes), ramCode, 0);
    if (ramCode == 0x00 && info.mapperRow == RowMbc2)
        info.ramSize = kMbc2InternalRamSize;
    return true;
}
