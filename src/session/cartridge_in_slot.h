// The cartridge a command is about to read or write, as its header says, held
// against the one the last Info read: a cartridge swapped since Info would
// otherwise be read or written with the settings Info chose for another.
#pragma once

#include "cart/declared_sizes.h"
#include "session/info_report.h"

#include <QString>

// Reads the header of the command's system through the bus mode the
// preparation entered (one small read from ROM address 0). Findings of
// Nothing when the read fails or no header of that system answers.
InfoFindings readCartridgeInSlot(bool gba);

// The one rule for "the same cartridge": GB/GBC by title, cartridge type and
// header checksum; GBA by game code, title and complement check. Findings of
// no cartridge match none, not even each other.
bool sameCartridge(const InfoFindings &a, const InfoFindings &b);

// The highlighted line that names the cartridge in the slot and the one Info
// read (translated in the main tab's context).
QString otherCartridgeLine(const InfoFindings &inSlot, const InfoFindings &lastInfo, bool gba);

// What the cartridge in the slot says of its sizes: its header, the GBA game
// list, and what info's reads measured when info is of this very cartridge
// (null when there was no Info).
DeclaredSizes declaredSizesIn(const InfoFindings &inSlot, bool gba, const InfoFindings *info);
