// Decoding of the GB/GBC cartridge header (ROM 0x0100..0x014F).
#pragma once

#include "cart/gb_cart_types.h"

#include <QString>
#include <cstdint>

struct GbHeaderInfo {
    QString title;
    QString cartTypeName;
    uint32_t romSize = 0;
    // The ROM size code is one the header format lists; an unlisted code
    // gives the smallest ROM, which says nothing of the cartridge.
    bool romSizeListed = false;
    uint32_t ramSize = 0; // 0: no save RAM
    // The row of the cartridge type code (gb_cart_types.h).
    GbCartType type = kGbUnlistedCartType;
    // The colour flag (bit 7 of 0x0143): the game uses the GBC's colours.
    bool colour = false;
    // The whole byte: with bit 6 as well the game runs on the GBC alone.
    // On early cartridges it is the title's last letter.
    uint8_t colourFlag = 0;
    // The mask ROM version number (0x014C): tells apart revisions of a game.
    uint8_t romVersion = 0;
    // Empty, or what the header says of a RAM size the settings have no row
    // for (2 KB, above 128 KB, an unknown code, or none on a cartridge type
    // with RAM): backing up ramSize bytes there would lose part of the save.
    QString ramSizeProblem;
    // The header's checksum (0x014D) and the ROM's (0x014E, high byte
    // first): what tells apart two cartridges of one title.
    uint8_t headerChecksum = 0;
    uint16_t globalChecksum = 0;
};

// Where the cartridge type code sits in the header (and on the GB bus).
inline constexpr uint32_t kGbCartTypeOffset = 0x0147;

// Smallest buffer decodeGbHeader reads: up to the ROM checksum at 0x014F.
inline constexpr size_t kGbHeaderMinSize = 0x0150;

// header: cartridge ROM from address 0, at least kGbHeaderMinSize bytes.
// False when the boot logo differs (info is then left as it was).
bool decodeGbHeader(const uint8_t *header, GbHeaderInfo &info);
