// What pressing Info does to the settings panel, for the panel itself and for
// kavo-cli's choices alike (both offer selectSysType and setItemNByValue).
#pragma once

#include "session/info_report.h"
#include "session/option_tables.h"

// The memory-controller list's value for a decoded controller. Controllers
// without a script of their own keep MBC5, the panel's preset; a HuC1 header
// selects the TAMA5 script, a TAMA5 header the preset. The camera's
// controller banks as MBC5 does, and the MBC5 script addresses it.
constexpr int mapperValueFor(GbController controller) {
    switch (controller) {
    case GbController::None:
    case GbController::Mmm01:
        return MapperNone;
    case GbController::Mbc1:
        return MapperMbc1;
    case GbController::Mbc2:
        return MapperMbc2;
    case GbController::Mbc3:
        return MapperMbc3;
    case GbController::Mbc7:
        return MapperMbc7;
    case GbController::HuC1:
        return MapperTama5;
    case GbController::Mbc5:
    case GbController::PocketCamera:
        return MapperMbc5;
    case GbController::Mbc4:
    case GbController::CheatDevice:
    case GbController::Tama5:
    case GbController::HuC3:
    case GbController::Unlisted:
        break;
    }
    return MapperMbc5;
}

template <typename Panel> void followInfoFindings(Panel &panel, const InfoFindings &found) {
    switch (found.kind) {
    case InfoFindings::GbCartridge:
        panel.selectSysType(SysGb);
        panel.setItem1ByValue(mapperValueFor(found.gb.controller));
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
