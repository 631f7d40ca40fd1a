// The Info command: what the board and the inserted cartridge say about
// themselves, and the settings panel switched to match. The report itself is
// shared with kavo-cli; this slot shows its lines and sets the panel at the
// point of the report where the findings are complete.
#include "main_tab.h"

#include "info_report.h"
#include "option_tables.h"
#include "settings.h"

void MainTab::push_info() {
    Settings *panel = settings();
    const auto follow = [panel](const InfoFindings &found) {
        switch (found.kind) {
        case InfoFindings::GbCartridge:
            panel->selectSysType(SysGb);
            panel->setItem1ByValue(found.gb.mapperRow);
            panel->setItem2ByValue(static_cast<int>(found.gb.romSize));
            // Without RAM the box keeps its default row: it has no row for none.
            if (found.gb.ramSize != 0)
                panel->setItem3ByValue(static_cast<int>(found.gb.ramSize));
            break;
        case InfoFindings::GbaCartridge:
            panel->selectSysType(SysGba);
            panel->setItem1ByValue(static_cast<int>(found.gba.romSize));
            panel->setItem2ByValue(found.gba.ramType);
            panel->setItem3ByValue(static_cast<int>(found.gba.ramSize));
            break;
        case InfoFindings::GbaWithoutDetail:
            panel->selectSysType(SysGba);
            break;
        case InfoFindings::Nothing:
            break;
        }
    };
    reportCartridgeInfo([this](const QString &line) { info(line); }, follow);
}
