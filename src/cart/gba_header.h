// Decoding of the GBA cartridge header and its look-up in the game table.
#pragma once

#include "cart/game_database.h"
#include "cart/gba_save_type.h"

#include <QString>
#include <cstdint>

struct GbaHeaderInfo {
    // From the cartridge's own header, whether or not the table lists it.
    QString gameCode;    // 4 characters at 0xAC
    QString headerTitle; // up to 12 characters at 0xA0
    // The game code's bytes as they are, and the complement check at 0xBD:
    // what tells apart two cartridges of one title.
    uint8_t gameCodeBytes[4] = {};
    uint8_t complementCheck = 0;
    // From the table's record.
    QString title;
    QString year;
    QString publisher;
    QString serial;
    uint32_t romSize = 0;              // 0: no record matched
    uint32_t ramSize = 0;              // 0: no save memory, or unknown
    GbaSaveType ramType = GbaSaveSram; // none or unknown: SRAM
};

// Smallest buffer decodeGbaHeader reads: up to the complement check at 0xBD.
inline constexpr size_t kGbaHeaderMinSize = 0xBE;

// header: cartridge ROM from address 0, at least kGbaHeaderMinSize bytes.
// False when the logo data differ (info untouched). True otherwise; romSize
// then says whether a record of the database matched the game code.
bool decodeGbaHeader(const uint8_t *header, GbaHeaderInfo &info);
bool decodeGbaHeader(const uint8_t *header, GbaHeaderInfo &info, const GameDatabase &database);

// Whether code can name a game in the table: exactly four visible ASCII
// characters. A shorter code (the header's field cut short by a zero byte)
// or one with control or non-ASCII bytes is contained in serials of games it
// is not, and would lend their sizes to the cartridge in the slot.
bool isGameCode(const QString &code);

// Index of the first record whose serial contains code (case-sensitive), or
// -1. A code that isGameCode refuses matches nothing.
long findGameRecord(const GameDatabase &database, const QString &code);
