// What pressing Info does to the settings panel, for the panel itself and for
// kavo-cli's choices alike (both offer selectSysType and setItemNByValue).
#pragma once

#include "info_report.h"
#include "option_tables.h"

template <typename Panel> void followInfoFindings(Panel &panel, const InfoFindings &found) {
    switch (found.kind) {
    case InfoFindings::GbCartridge:
        panel.selectSysType(SysGb);
        panel.setItem1ByValue(found.gb.mapperRow);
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
        panel.selectSysType(SysGba);
        break;
    case InfoFindings::Nothing:
        break;
    }
}
