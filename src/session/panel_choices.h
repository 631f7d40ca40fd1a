// The settings panel's choices and the rules by which they change, without
// the widgets: the panel shows them, and kavo-cli applies its options and
// Info's findings through the very same rules.
#pragma once

#include "session/option_tables.h"

struct PanelChoices {
    int sysType = SysGb;
    int mbcType = kPresetMapper.value;
    int gbRomSize = GbRomSizeTable[0].value;
    int gbRamSize = GbRamSizeTable[0].value;
    int gbaRomSize = GbaRomSizeTable[0].value;
    int gbaRamType = GbaRamTypeTable[0].value;
    int gbaRamSize = GbaRamSizeTable[3].value;
    int gbaRamFirstRow = 3; // first GbaRamSizeTable row the save size box shows
    bool verifyAfterWrite = false;

    // Switching the system resets that system's choices to its defaults; any
    // other value only records the type.
    void selectSysType(int type);

    // A row of option box 1, 2 or 3 chosen; false when the box has no such
    // row for the current system (nothing changes then).
    bool setItem1(int row);
    bool setItem2(int row); // for GBA also moves the save size box to the type's sizes
    bool setItem3(int row);

    // Chooses the row that carries value; returns that list row, or -1 when
    // no row does (nothing changes then).
    int setItem1ByValue(int value);
    int setItem2ByValue(int value);
    int setItem3ByValue(int value);
};
