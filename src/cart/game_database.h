// The built-in table of GBA releases, looked up by the header's game code.
#pragma once

#include <cstddef>

// One release: six zero-padded UTF-8 texts, 250 bytes with no gaps. Every
// field keeps at least one zero byte, so each is also a C string.
struct GameRecord {
    char title[140]; // full title with region: "Advance Wars (Euro)"
    char year[10];   // "2001", or an uncertain form such as "200?"
    char publisher[30];
    char serial[40];   // product serials; the game code sits between the first two hyphens
    char romSize[10];  // ROM size in bytes, decimal: "8388608"
    char saveType[20]; // "gba_sram", "gba_flash_1m", ...; empty when there is no save memory
};
static_assert(sizeof(GameRecord) == 250, "GameRecord is a fixed 250-byte layout");
static_assert(offsetof(GameRecord, year) == 140 && offsetof(GameRecord, publisher) == 150 &&
                  offsetof(GameRecord, serial) == 180 && offsetof(GameRecord, romSize) == 220 &&
                  offsetof(GameRecord, saveType) == 230,
              "GameRecord field offsets");

// Records stored back to back. Order matters: when a game code occurs in the
// serials of several records, the first one wins.
struct GameDatabase {
    const GameRecord *records = nullptr;
    size_t count = 0;
    // The records' serials once more, side by side, or null to read them from
    // the records. A look-up by game code reads every serial: kept apart, that
    // is 110 KiB of the program's file paged in rather than the whole 690 KiB
    // table, of which it then needs one record.
    const char (*serials)[sizeof(GameRecord::serial)] = nullptr;
};

// The table compiled in from data/gba-games.tsv, in the file's row order.
GameDatabase builtinGameDatabase();
