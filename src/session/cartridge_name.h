// What a save write's backup is filed under: the name the cartridge's header
// gives and what tells it apart from cartridges of the same name, found by
// the preparation step before the worker starts (session/cartridge_in_slot.h
// reads the header).
#pragma once

#include "session/info_report.h"

#include <QString>

struct CartridgeName {
    // A GB/GBC title, or the GBA header's own title.
    QString title;
    // save_vault.h's identity of the header: GB/GBC its checksums, GBA its
    // game code and complement check.
    QString identity;
};

// Empty when the findings are of no cartridge of that system.
CartridgeName cartridgeNameOf(const InfoFindings &found, bool gba);
