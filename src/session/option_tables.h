// The settings panel's choices as plain numbers. Row numbers equal the list
// rows that show them; values are byte counts or type codes, so no other
// layer ever parses a label.
#pragma once

#include "cart/gba_save_type.h"

#include <cstddef>
#include <iterator>
#include <string_view>

enum SysType : int {
    SysGb = 0,  // GB/GBC
    SysGba = 1, // GBA
};

struct OptionRow {
    int row;
    int value;
    char label[32];
};

struct MapperEntry {
    int row;
    int value;
    char label[16];
    char script[16]; // file name under <program dir>/mapper/
};

inline constexpr OptionRow SystemTable[] = {
    {0, 0, "GB/GBC"},
    {1, 1, "GBA"},
};

// One row per mapper script. Elsewhere a row is found by its label (the
// cartridge type table, kavo-cli's --mbc) or by its value (the panel's
// choice), never by its position.
inline constexpr MapperEntry MapperTable[] = {
    {0, 0, "NONE", "gb_mbc0.nut"},   {1, 1, "MBC1", "gb_mbc1.nut"}, {2, 2, "MBC2", "gb_mbc2.nut"},
    {3, 3, "MBC3", "gb_mbc3.nut"},   {4, 4, "MBC5", "gb_mbc5.nut"}, {5, 5, "MBC7", "gb_mbc7.nut"},
    {6, 6, "TAMA5", "gb_tama5.nut"},
};

// The position of the row with this label, exactly as the list shows it;
// the list's length when none. Compares no pointers, so that the checks
// built on it stay constant expressions in builds that check every pointer
// (the sanitizers).
constexpr size_t mapperIndexNamed(std::string_view label) {
    size_t index = 0;
    while (index < std::size(MapperTable) && label != MapperTable[index].label)
        ++index;
    return index;
}

constexpr bool hasMapperNamed(std::string_view label) {
    return mapperIndexNamed(label) < std::size(MapperTable);
}

// The row with this label; null when none.
constexpr const MapperEntry *mapperNamed(std::string_view label) {
    return hasMapperNamed(label) ? &MapperTable[mapperIndexNamed(label)] : nullptr;
}

// The row that carries value; null when none.
constexpr const MapperEntry *mapperWithValue(int value) {
    for (const MapperEntry &entry : MapperTable) {
        if (entry.value == value)
            return &entry;
    }
    return nullptr;
}

// What the list shows at start and after every switch to GB/GBC.
inline constexpr const MapperEntry &kPresetMapper = MapperTable[mapperIndexNamed("MBC5")];

inline constexpr OptionRow GbRomSizeTable[] = {
    {0, 32768, "256 Kbit"},  {1, 65536, "512 Kbit"},  {2, 131072, "1 Mbit"},
    {3, 262144, "2 Mbit"},   {4, 524288, "4 Mbit"},   {5, 1048576, "8 Mbit"},
    {6, 2097152, "16 Mbit"}, {7, 4194304, "32 Mbit"}, {8, 8388608, "64 Mbit"},
};

// No row for zero bytes: a cartridge without RAM keeps the first row.
inline constexpr OptionRow GbRamSizeTable[] = {
    {0, 512, "512 B"},  {1, 8192, "8 K"},     {2, 32768, "32 K"},
    {3, 65536, "64 K"}, {4, 131072, "128 K"},
};

inline constexpr OptionRow GbaRomSizeTable[] = {
    {0, 1048576, "8 Mb"},    {1, 2097152, "16 Mb"},   {2, 4194304, "32 Mb"},
    {3, 8388608, "64 Mb"},   {4, 16777216, "128 Mb"}, {5, 33554432, "256 Mb"},
    {6, 67108864, "512 Mb"},
};

inline constexpr OptionRow GbaRamTypeTable[] = {
    {0, GbaSaveSram, "SRAM"},
    {1, GbaSaveFlash, "FLASH"},
    {2, GbaSaveEeprom, "EEP"},
};

// The save size box shows two consecutive rows of this table, starting at the
// row its save type names (see gbaRamFirstRowFor); row 0 is never shown.
inline constexpr OptionRow GbaRamSizeTable[] = {
    {0, 0, "NONE"},     {1, 512, "512 B"},  {2, 8192, "8 K"},
    {3, 32768, "32 K"}, {4, 65536, "64 K"}, {5, 131072, "128 K"},
};

// First GbaRamSizeTable row for a save type: SRAM 32/64 K, FLASH 64/128 K,
// EEPROM 512 B/8 K; -1 for a type that has none.
constexpr int gbaRamFirstRowFor(int ramType) {
    switch (ramType) {
    case GbaSaveSram:
        return 3;
    case GbaSaveFlash:
        return 4;
    case GbaSaveEeprom:
        return 1;
    default:
        return -1;
    }
}
