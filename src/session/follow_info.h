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

// The list's value whose script reads a cartridge of this controller. It is
// the preset above except where the preset's script reads such a cartridge
// wrong and still ends in success: a TAMA5 controller takes its bank through
// register writes at 0xA000/0xA001 that only the TAMA5 script makes, and a
// HuC1 banks as the MBC5 script drives it (ROM bank at 0x2000, RAM bank at
// 0x4000, any value but 0x0E at 0x0000 opening the RAM).
constexpr int mapperReadingValueFor(GbController controller) {
    if (controller == GbController::Tama5)
        return MapperTama5;
    if (controller == GbController::HuC1)
        return MapperMbc5;
    return mapperValueFor(controller);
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
        panel.setItem1ByValue(mapperReadingValueFor(found.gb.controller));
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
