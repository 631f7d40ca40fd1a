// What a cartridge says of its own ROM and save sizes, and the lines that
// hold a finished run's file against it. The settings panel may name other
// sizes (a dump before Info, a size changed by hand); the run still does what
// the panel says, and these lines say what does not fit.
#pragma once

#include "cart/gb_header.h"
#include "cart/gba_header.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

struct DeclaredSizes {
    // Where a size comes from; the line names it, so that the user knows
    // how far to trust it.
    enum Source : uint8_t {
        Unknown,  // nothing reliable says: no line
        Header,   // the GB/GBC header
        GameList, // the GBA game list's record for the header's game code
        Measured, // what Info's reads of the cartridge showed
    };
    Source romFrom = Unknown;
    uint32_t romBytes = 0;
    Source saveFrom = Unknown;
    // With a source: 0 says the cartridge has no save memory at all.
    uint32_t saveBytes = 0;
};

// The GB/GBC header: its ROM size code when the code is one the header
// format lists, and its save RAM as the cartridge type's row reads it.
DeclaredSizes declaredSizesOf(const GbHeaderInfo &header);
// A GBA header: the game list's save memory for its code. The list's ROM
// size is left out: the dump checks name it already (checkRomDump).
DeclaredSizes declaredSizesOf(const GbaHeaderInfo &header);

// "1 MB", "32 KB" or "512 B" (translated units): the largest unit that
// divides the size, else bytes.
QString sizeText(uint64_t bytes);

// After a ROM dump of `dumped` bytes: one line when the cartridge's own size
// differs, else none.
QStringList romSizeLines(const DeclaredSizes &declared, uint64_t dumped);
// After a save read into image: a line when the cartridge's save size
// differs or it has no save memory, and one when every byte is 0xFF or 0x00.
QStringList saveReadLines(const DeclaredSizes &declared, const uint8_t *image, size_t size);
// After a save write that took the first `written` bytes of a file of
// fileBytes: one line when the file was longer, else none.
QStringList saveWriteLines(int64_t fileBytes, int64_t written);
