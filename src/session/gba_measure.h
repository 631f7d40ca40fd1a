// Measuring a GBA cartridge the game list does not know, as part of Info: the
// ROM size from what the bus shows at each power-of-two boundary, the save
// type from what the save memories answer. Reads first; the only writes are
// one SRAM byte put back at once and the flash chip's identification
// command, which leaves every cell as it was.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

struct GbaMeasurement {
    uint32_t romSize = 0; // bytes; 0: not measured
    int ramType = -1;     // GbaRamTypeTable value; -1: not found with certainty
    uint32_t ramSize = 0; // bytes; 0: not found with certainty
    // A probe may have left the save changed (a byte not put back, a flash
    // chip still answering its identification): whatever reads or writes
    // the save next must not go ahead as if Info had gone well.
    bool saveAtRisk = false;
    bool saveCertain() const { return ramType >= 0 && ramSize != 0; }
};

// Needs the board in GBA mode. Logs the ROM size line, then the save line
// (and a warning when a probed byte could not be put back).
GbaMeasurement measureGbaCartridge(const std::function<void(const QString &)> &log);
