// Decoding of the GB/GBC cartridge header (ROM 0x0100..0x014F).
#pragma once

#include <QString>
#include <cstdint>

// The memory controller a cartridge type code names. Which mapper script
// serves which controller is the program's choice, not the header's.
enum class GbController {
    None, // ROM alone, or ROM and RAM without a controller
    Mbc1,
    Mbc2,
    Mbc3,
    Mbc4,
    Mbc5,
    Mbc7,
    Mmm01,
    PocketCamera,
    CheatDevice, // a cheat cartridge in front of the game
    Tama5,
    HuC3,
    HuC1,
    Unlisted, // a type code missing from the header format's list
};

struct GbHeaderInfo {
    QString title;
    QString cartTypeName;
    uint32_t romSize = 0;
    uint32_t ramSize = 0; // 0: no save RAM
    GbController controller = GbController::None;
    // The colour flag (bit 7 of 0x0143): the game uses the GBC's colours.
    bool colour = false;
    // Empty, or what the header says of a RAM size the settings have no row
    // for (2 KB, above 128 KB, an unknown code, or none on a cartridge type
    // with RAM): backing up ramSize bytes there would lose part of the save.
    QString ramSizeProblem;
    // The header's checksum (0x014D) and the ROM's (0x014E, high byte
    // first): what tells apart two cartridges of one title.
    uint8_t headerChecksum = 0;
    uint16_t globalChecksum = 0;
};

// Smallest buffer decodeGbHeader reads: up to the ROM checksum at 0x014F.
inline constexpr size_t kGbHeaderMinSize = 0x0150;

// header: cartridge ROM from address 0, at least kGbHeaderMinSize bytes.
// False when the boot logo differs (info is then left as it was).
bool decodeGbHeader(const uint8_t *header, GbHeaderInfo &info);
