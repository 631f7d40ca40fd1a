// The Info command: what the board and the inserted cartridge say about
// themselves, and the settings panel switched to match. The report itself is
// shared with kavo-cli; this slot shows its lines and sets the panel at the
// point of the report where the findings are complete.
#include "ui/main_tab.h"
#include "ui/run_pictures.h"

#include "session/board_hold.h"
#include "session/follow_info.h"
#include "session/info_report.h"
#include "session/unfinished_writes.h"
#include "ui/settings.h"

void MainTab::push_info() {
    pictures->forgetRun();
    Settings *panel = settings();
    // Held until the report is done; another program's run on the board is
    // not interrupted.
    BoardHold hold;
    const auto log = [this](const QString &line) { info(line); };
    // First, whatever the board: the cartridge in question may not be in it.
    for (const QString &line : unfinishedWriteLines())
        info(line);
    infoFound = reportCartridgeInfo(
        log, [panel](const InfoFindings &found) { followInfoFindings(*panel, found); },
        [&hold, &log] { return holdFoundBoard(hold, log); });
}
