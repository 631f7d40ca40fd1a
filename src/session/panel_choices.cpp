#include "session/panel_choices.h"

namespace {

template <typename Row, std::size_t N> int rowWithValue(const Row (&table)[N], int value) {
    for (const Row &row : table) {
        if (row.value == value)
            return row.row;
    }
    return -1;
}

template <typename Row, std::size_t N> bool validRow(const Row (&)[N], int index) {
    return index >= 0 && index < static_cast<int>(N);
}

} // namespace

void PanelChoices::selectSysType(int type) {
    sysType = type;
    if (type == SysGb) {
        mbcType = kPresetMapper.value;
        gbRomSize = GbRomSizeTable[0].value;
        gbRamSize = GbRamSizeTable[0].value;
    } else if (type == SysGba) {
        gbaRomSize = GbaRomSizeTable[0].value;
        setItem2(0);
    }
}

bool PanelChoices::setItem1(int row) {
    if (sysType == SysGb && validRow(MapperTable, row)) {
        mbcType = MapperTable[row].value;
        return true;
    }
    if (sysType == SysGba && validRow(GbaRomSizeTable, row)) {
        gbaRomSize = GbaRomSizeTable[row].value;
        return true;
    }
    return false;
}

bool PanelChoices::setItem2(int row) {
    if (sysType == SysGb && validRow(GbRomSizeTable, row)) {
        gbRomSize = GbRomSizeTable[row].value;
        return true;
    }
    if (sysType == SysGba && validRow(GbaRamTypeTable, row)) {
        gbaRamType = GbaRamTypeTable[row].value;
        const int first = gbaRamFirstRowFor(gbaRamType);
        if (first >= 0)
            gbaRamFirstRow = first;
        gbaRamSize = GbaRamSizeTable[gbaRamFirstRow].value;
        return true;
    }
    return false;
}

bool PanelChoices::setItem3(int row) {
    if (sysType == SysGb && validRow(GbRamSizeTable, row)) {
        gbRamSize = GbRamSizeTable[row].value;
        return true;
    }
    // The save size box shows two rows of the table, from gbaRamFirstRow.
    if (sysType == SysGba && (row == 0 || row == 1)) {
        gbaRamSize = GbaRamSizeTable[row + gbaRamFirstRow].value;
        return true;
    }
    return false;
}

int PanelChoices::setItem1ByValue(int value) {
    const int row = sysType == SysGb    ? rowWithValue(MapperTable, value)
                    : sysType == SysGba ? rowWithValue(GbaRomSizeTable, value)
                                        : -1;
    return row >= 0 && setItem1(row) ? row : -1;
}

int PanelChoices::setItem2ByValue(int value) {
    const int row = sysType == SysGb    ? rowWithValue(GbRomSizeTable, value)
                    : sysType == SysGba ? rowWithValue(GbaRamTypeTable, value)
                                        : -1;
    return row >= 0 && setItem2(row) ? row : -1;
}

int PanelChoices::setItem3ByValue(int value) {
    int row = -1;
    if (sysType == SysGb) {
        row = rowWithValue(GbRamSizeTable, value);
    } else if (sysType == SysGba) {
        for (int listRow = 0; listRow < 2 && row < 0; ++listRow) {
            if (GbaRamSizeTable[gbaRamFirstRow + listRow].value == value)
                row = listRow;
        }
    }
    return row >= 0 && setItem3(row) ? row : -1;
}
