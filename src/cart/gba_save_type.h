// The GBA save memory kinds, numbered as the settings' RAM TYPE list, the
// game list, the bus routine choice and kavo-cli's --save-type know them.
#pragma once

enum GbaSaveType : int {
    GbaSaveSram = 0,   // battery-backed SRAM, written a byte at a time
    GbaSaveFlash = 1,  // flash, erased before it is written
    GbaSaveEeprom = 2, // serial EEPROM, 512 bytes or 8 KB
};
