// The Info command: what the board and the inserted cartridge say about
// themselves, and the settings panel switched to match. The report itself is
// shared with kavo-cli; this slot shows its lines and sets the panel at the
// point of the report where the findings are complete.
#include "ui/main_tab.h"
#include "ui/run_pictures.h"

#include "session/follow_info.h"
#include "session/info_report.h"
#include "ui/settings.h"

void MainTab::push_info() {
    pictures->forgetRun();
    Settings *panel = settings();
    infoFound = reportCartridgeInfo(
        [this](const QString &line) { info(line); },
        [panel](const InfoFindings &found) { followInfoFindings(*panel, found); });
}
