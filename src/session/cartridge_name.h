// What a save write's backup is filed under: the name the cartridge's header
// gives, found by the preparation step before the worker starts.
#pragma once

#include "session/info_report.h"

#include <QString>

// A GB/GBC title, or a GBA game code and the header's title; empty when the
// findings are of no cartridge of that system.
QString cartridgeNameOf(const InfoFindings &found, bool gba);

// The name of the inserted cartridge: from justFound when an Info run just
// read this system's header (null when none did), else from the header read
// now through the bus mode the preparation step entered. Empty when no
// header of that system answers.
QString cartridgeNameForBackup(bool gba, const InfoFindings *justFound);
