// What each operation code means, one row per code. The worker's steps, the
// runner, the natives' progress, the front ends' commands and their dialogs
// all ask here, so an operation is described once: a new one is a row here,
// its steps in the runner, and a button or a kavo-cli name that uses it.
#pragma once

#include "script/operation.h"

#include <QtGlobal>
#include <array>

enum class Medium { Rom, Save };

// When a read of the cartridge is read a second time and compared: dirty
// contacts flip bits that nothing else in an image shows.
enum class Reread {
    Never,
    // A ROM dump the known-good list does not confirm.
    Unconfirmed,
    // Saves: small, and no list vouches for them.
    Always,
};

struct OperationRow {
    OperationCode code;
    bool gba;
    Medium medium;
    // Moves a file into the cartridge; otherwise reads the cartridge into a
    // file.
    bool writesCartridge;
    // The mapper script's entry points, in the order they are called; null
    // where a row has fewer.
    const char *entries[2];
    // The read entry point a write reads its result back with; null for
    // reads.
    const char *checkEntry;
    // The natives the script is given, in binding order, by the names the
    // scripts call them; the runner binds the variant of the row's system.
    // None for an operation the scripts cannot carry out.
    const char *natives[3];
    // The read native a write's check reads back with; null for reads.
    const char *readBackNative;
    // GB flash: the chip is asked for its width and size before the run.
    bool queriesFlashChip;
    // Save writes: the save on the cartridge is backed up before anything
    // overwrites it, filed under the header's name.
    bool backupFirst;
    // Reads the image again (a save write's backup reads as its save read
    // row says).
    Reread reread;
    // The file dialog and the line the front ends log at the start
    // (translated in MainTab).
    const char *caption;
    const char *filter;
    const char *startText;

    // Whether the scripts can carry it out at all.
    bool runnable() const { return natives[0] != nullptr; }
    bool readsInputFile() const { return writesCartridge; }
    bool writesOutputFile() const { return !writesCartridge; }
    bool isRomDump() const { return medium == Medium::Rom && !writesCartridge; }
    bool isSaveWrite() const { return medium == Medium::Save && writesCartridge; }
    // A flash write's buffer is the input file, whatever size the settings
    // name.
    bool sizedByInputFile() const { return medium == Medium::Rom && writesCartridge; }
    // The size the buffer has and the progress counts towards.
    int size(const OperationContext &context) const {
        return medium == Medium::Rom ? context.romSize : context.ramSize;
    }
};

// Null for a code outside the table.
const OperationRow *operationRow(int code);

// Every row, in code order: row i is code i.
const std::array<OperationRow, 8> &operationRows();
