// Measuring a GBA cartridge from what its buses show. Two steps, kept apart
// because only one of them is harmless: reading (the ROM size from each
// power-of-two boundary, the EEPROM from the board's two EEPROM reads), which
// Info does; and the save probe, which writes (one SRAM byte, put back at
// once, and the flash chip's identification command) and runs only when the
// user asks for it by name.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

struct GbaMeasurement {
    uint32_t romSize = 0; // bytes; 0: not measured
    int ramType = -1;     // GbaSaveType; -1: not found with certainty
    uint32_t ramSize = 0; // bytes; 0: not found with certainty
    // A step could not read what it needed (the board failed a transfer).
    bool failed = false;
    // A probe may have left the save changed (a byte not put back, a flash
    // chip still answering its identification): whatever reads or writes
    // the save next must not go ahead as if the probe had gone well.
    bool saveAtRisk = false;
    bool saveCertain() const { return ramType >= 0 && ramSize != 0; }
};

// Needs the board in GBA mode. Reads only. 0 when a read failed.
uint32_t measureGbaRomSize();

// Needs the board in GBA mode. Reads only: the ROM size and the EEPROM.
// Logs one line for each, worded as what the user chooses in the settings
// panel before the command that needs it (translated in the main tab's
// context); the panel itself is left alone.
GbaMeasurement measureGbaByReading(const std::function<void(const QString &)> &log);

// Needs the board in GBA mode. Logs first that the probe may write one save
// byte and put it back, then reads the EEPROM and, when nothing answered
// there, probes SRAM and then FLASH; logs what answered (or that nothing did
// with certainty) and a warning when a probed byte could not be put back.
// Fills measured's save fields; leaves its ROM size.
void probeGbaSave(GbaMeasurement &measured, const std::function<void(const QString &)> &log);
