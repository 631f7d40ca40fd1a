#include "cart/gba_bus_reads.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kEepromBlockBytes = 8;
constexpr int kWideBitsIgnoredByNarrow = 14 - 6;

struct FlashChipId {
    uint8_t manufacturer;
    uint8_t device;
    uint32_t size;
};

// Chips found on cartridges, as they answer the 0x90 identification command.
const FlashChipId kFlashChips[] = {
    {0xBF, 0xD4, 0x10000}, // SST, 512 Kbit
    {0x32, 0x1B, 0x10000}, // Panasonic, 512 Kbit
    {0x1F, 0x3D, 0x10000}, // Atmel, 512 Kbit
    {0xC2, 0x1C, 0x10000}, // Macronix, 512 Kbit
    {0xC2, 0x09, 0x20000}, // Macronix, 1 Mbit (two banks)
    {0x62, 0x13, 0x20000}, // Sanyo, 1 Mbit (two banks)
};

bool allErased(const uint8_t *bytes, size_t len) {
    return std::all_of(bytes, bytes + len, [](uint8_t b) { return b == 0xFF; });
}

} // namespace

bool isGbaOpenBus(const uint8_t *block, uint32_t byteAddress, size_t len) {
    if (block == nullptr || len < 2)
        return false;
    for (size_t i = 0; i + 1 < len; i += 2) {
        const uint32_t halfword = (byteAddress + static_cast<uint32_t>(i)) >> 1;
        if (block[i] != (halfword & 0xFF) || block[i + 1] != ((halfword >> 8) & 0xFF))
            return false;
    }
    return true;
}

bool gbaRomEndsAt(const uint8_t *block, const uint8_t *origin, uint32_t byteAddress, size_t len) {
    if (block == nullptr || origin == nullptr || len == 0)
        return false;
    return isGbaOpenBus(block, byteAddress, len) || std::memcmp(block, origin, len) == 0;
}

GbaEepromAnswer decodeGbaEepromReads(const uint8_t *narrow, const uint8_t *wide) {
    const bool narrowEmpty = allErased(narrow, kGbaEeprom4kBytes);
    const bool wideEmpty = allErased(wide, kGbaEeprom64kBytes);
    if (narrowEmpty && wideEmpty)
        return GbaEepromAnswer::Empty;
    if (narrowEmpty)
        return GbaEepromAnswer::Eeprom64k;
    // A small chip must have echoed its own blocks into the wide read;
    // anything else is a bus that answers neither way.
    for (uint32_t at = 0; at < kGbaEeprom64kBytes; ++at) {
        const uint32_t block = at / kEepromBlockBytes;
        const uint32_t echoed =
            (block >> kWideBitsIgnoredByNarrow) * kEepromBlockBytes + at % kEepromBlockBytes;
        if (wide[at] != narrow[echoed])
            return GbaEepromAnswer::Inconsistent;
    }
    return GbaEepromAnswer::Eeprom4k;
}

uint32_t gbaFlashSizeForId(uint8_t manufacturer, uint8_t device) {
    for (const FlashChipId &chip : kFlashChips) {
        if (chip.manufacturer == manufacturer && chip.device == device)
            return chip.size;
    }
    return 0;
}
