// What pressing Info does to the settings panel, for the panel itself and for
// kavo-cli's choices alike (both offer selectSysType and setItemNByValue).
#pragma once

#include "session/info_report.h"
#include "session/option_tables.h"

// Every mapper a cartridge type row names is a row of the memory-controller
// list: a row that named another would leave Info nothing to select.
constexpr bool namesOfferedMappers(const GbCartType &type) {
    return hasMapperNamed(type.panelMapper) && hasMapperNamed(type.readingMapper);
}
constexpr bool everyCartTypeNamesOfferedMappers() {
    for (const GbCartType &type : kGbCartTypes) {
        if (!namesOfferedMappers(type))
            return false;
    }
    return namesOfferedMappers(kGbUnlistedCartType);
}
static_assert(everyCartTypeNamesOfferedMappers(),
              "a row of cart/gb_cart_types.h names a mapper that MapperTable does not list");

// The list's value the panel preselects for a cartridge type, and the value
// whose script reads it (gb_cart_types.h says where the two differ).
constexpr int mapperValueFor(const GbCartType &type) {
    return mapperNamed(type.panelMapper)->value;
}
constexpr int mapperReadingValueFor(const GbCartType &type) {
    return mapperNamed(type.readingMapper)->value;
}

template <typename Panel> void followInfoFindings(Panel &panel, const InfoFindings &found) {
    switch (found.kind) {
    case InfoFindings::GbCartridge:
        panel.selectSysType(SysGb);
        panel.setItem1ByValue(mapperValueFor(found.gb.type));
        panel.setItem2ByValue(static_cast<int>(found.gb.romSize));
        // Without RAM the box keeps its default row: it has no row for none.
        if (found.gb.ramSize != 0)
            panel.setItem3ByValue(static_cast<int>(found.gb.ramSize));
        break;
    case InfoFindings::GbaCartridge:
        panel.selectSysType(SysGba);
        panel.setItem1ByValue(static_cast<int>(found.gba.romSize));
        panel.setItem2ByValue(found.gba.ramType);
        panel.setItem3ByValue(static_cast<int>(found.gba.ramSize));
        break;
    case InfoFindings::GbaWithoutDetail:
        // The GBA defaults: what was measured is only shown, as a hint.
        panel.selectSysType(SysGba);
        break;
    case InfoFindings::Nothing:
        break;
    }
}

// kavo-cli --auto: Info's findings as the panel follows them, then what the
// window leaves to the user: the script that reads the cartridge where the
// preset's does not, and an unlisted GBA cartridge's measured sizes (a
// doubtful save keeps the rows the system starts with).
template <typename Panel> void followInfoForRun(Panel &panel, const InfoFindings &found) {
    followInfoFindings(panel, found);
    switch (found.kind) {
    case InfoFindings::GbCartridge:
        panel.setItem1ByValue(mapperReadingValueFor(found.gb.type));
        break;
    case InfoFindings::GbaWithoutDetail:
        if (found.measured.romSize != 0)
            panel.setItem1ByValue(static_cast<int>(found.measured.romSize));
        if (found.measured.ramType >= 0)
            panel.setItem2ByValue(found.measured.ramType);
        if (found.measured.ramSize != 0)
            panel.setItem3ByValue(static_cast<int>(found.measured.ramSize));
        break;
    case InfoFindings::GbaCartridge:
    case InfoFindings::Nothing:
        break;
    }
}
