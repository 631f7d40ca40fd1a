// What a GB/GBC cartridge type code (header byte 0x0147) says about the
// cartridge, one row per code: everything the program decides from the code
// is read from here.
#pragma once

#include <cstdint>

// The memory controller a cartridge type code names.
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

struct GbCartType {
    uint8_t code;
    const char *name; // the display name; an unlisted code's is followed by the code
    GbController controller;
    // Save RAM whose size the header's RAM size code gives (MBC2's sits in
    // the controller and is never declared there).
    bool ram;
    // A battery keeps the RAM, and a clock running, while unplugged.
    bool battery;
    // A real-time clock on the cartridge. Only the MBC3's is moved with the
    // save (cart/gb_clock.h).
    bool clock;
    // Mapper scripts by the label of their row in the memory-controller list
    // (session/option_tables.h): the row the settings panel preselects, and
    // the script that reads the cartridge, which differs only where the
    // preselected script reads it wrong without any error.
    const char *panelMapper;
    const char *readingMapper;
};

inline constexpr GbCartType kGbCartTypes[] = {
    // code, name, controller, RAM, battery, clock, panel mapper, reading mapper
    // 32 KB, no banking
    {0x00, "ROM ONLY", GbController::None, false, false, false, "NONE", "NONE"},
    {0x01, "ROM+MBC1", GbController::Mbc1, false, false, false, "MBC1", "MBC1"},
    {0x02, "ROM+MBC1+RAM", GbController::Mbc1, true, false, false, "MBC1", "MBC1"},
    {0x03, "ROM+MBC1+RAM+BATT", GbController::Mbc1, true, true, false, "MBC1", "MBC1"},
    // 512 x 4 bits of RAM inside the controller
    {0x05, "ROM+MBC2", GbController::Mbc2, true, false, false, "MBC2", "MBC2"},
    {0x06, "ROM+MBC2+BATTERY", GbController::Mbc2, true, true, false, "MBC2", "MBC2"},
    {0x08, "ROM+RAM", GbController::None, true, false, false, "NONE", "NONE"},
    {0x09, "ROM+RAM+BATTERY", GbController::None, true, true, false, "NONE", "NONE"},
    {0x0B, "ROM+MMMO1", GbController::Mmm01, false, false, false, "NONE", "NONE"},
    {0x0C, "ROM+MMMO1+SRAM", GbController::Mmm01, true, false, false, "NONE", "NONE"},
    {0x0D, "ROM+MMMO1+SRAM+BATT", GbController::Mmm01, true, true, false, "NONE", "NONE"},
    {0x0F, "ROM+MBC3+TIMER+BATT", GbController::Mbc3, false, true, true, "MBC3", "MBC3"},
    {0x10, "ROM+MBC3+TIMER+RAM+BAT", GbController::Mbc3, true, true, true, "MBC3", "MBC3"},
    {0x11, "ROM+MBC3", GbController::Mbc3, false, false, false, "MBC3", "MBC3"},
    {0x12, "ROM+MBC3+RAM", GbController::Mbc3, true, false, false, "MBC3", "MBC3"},
    {0x13, "ROM+MBC3+RAM+BATT", GbController::Mbc3, true, true, false, "MBC3", "MBC3"},
    // the panel has no MBC4 row and preselects MBC5
    {0x15, "ROM+MBC4", GbController::Mbc4, false, false, false, "MBC5", "MBC5"},
    {0x16, "ROM+MBC4+RAM", GbController::Mbc4, true, false, false, "MBC5", "MBC5"},
    {0x17, "ROM+MBC4+RAM+BATTERY", GbController::Mbc4, true, true, false, "MBC5", "MBC5"},
    {0x19, "ROM+MBC5", GbController::Mbc5, false, false, false, "MBC5", "MBC5"},
    {0x1A, "ROM+MBC5+RAM", GbController::Mbc5, true, false, false, "MBC5", "MBC5"},
    {0x1B, "ROM+MBC5+RAM+BATT", GbController::Mbc5, true, true, false, "MBC5", "MBC5"},
    // the rumble motor sits on a RAM bank bit
    {0x1C, "ROM+MBC5+RUMBLE", GbController::Mbc5, false, false, false, "MBC5", "MBC5"},
    {0x1D, "ROM+MBC5+RUMBLE+SRAM", GbController::Mbc5, true, false, false, "MBC5", "MBC5"},
    {0x1E, "ROM+MBC5+RUMBLE+SRAM+BATT", GbController::Mbc5, true, true, false, "MBC5", "MBC5"},
    // the camera's controller banks as MBC5 does; its 128 KB RAM holds the photos
    {0x1F, "Pocket Camera", GbController::PocketCamera, true, true, false, "MBC5", "MBC5"},
    // accelerometer; the save is a serial EEPROM the header does not size
    {0x22, "ROM+MBC7+BATT", GbController::Mbc7, false, true, false, "MBC7", "MBC7"},
    {0x55, "GameGenie", GbController::CheatDevice, false, false, false, "MBC5", "MBC5"},
    {0x56, "GameShark V3.0", GbController::CheatDevice, false, false, false, "MBC5", "MBC5"},
    {0xFC, "POCKET CAMERA", GbController::PocketCamera, true, true, false, "MBC5", "MBC5"},
    // the panel's preset stays MBC5, but only the TAMA5 script makes the
    // register writes at 0xA000/0xA001 that select its banks
    {0xFD, "Bandai TAMA5", GbController::Tama5, false, true, true, "MBC5", "TAMA5"},
    {0xFE, "Hudson HuC-3", GbController::HuC3, true, true, true, "MBC5", "MBC5"},
    // the panel preselects TAMA5 for it; HuC1 banks as the MBC5 script drives
    // it (ROM bank at 0x2000, RAM bank at 0x4000, RAM opened by any value
    // but 0x0E at 0x0000)
    {0xFF, "HuC1+RAM+BATTERY", GbController::HuC1, true, true, false, "TAMA5", "MBC5"},
};

// Every code the table does not list. The name is followed by the code in
// decimal; the panel keeps its preset.
inline constexpr GbCartType kGbUnlistedCartType = {
    0, "Unknow Cartridge Type", GbController::Unlisted, false, false, false, "MBC5", "MBC5"};

// A type that keeps no save at all: no RAM the header sizes, and no battery
// that would keep one it does not size (the MBC7's EEPROM, the TAMA5's
// memory, the MBC3's clock). An unlisted type may keep anything.
constexpr bool keepsNoSave(const GbCartType &type) {
    return type.controller != GbController::Unlisted && !type.ram && !type.battery;
}

constexpr const GbCartType &gbCartType(uint8_t code) {
    for (const GbCartType &type : kGbCartTypes) {
        if (type.code == code)
            return type;
    }
    return kGbUnlistedCartType;
}
