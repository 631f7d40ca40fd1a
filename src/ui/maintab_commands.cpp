// The four cartridge commands (Dump, Read RAM, Write RAM, FLASH): one path
// from the button to the running worker, with the shared preparation step and
// the flash-chip query that FLASH makes for GB/GBC.
#include "ui/main_tab.h"
#include "ui/run_pictures.h"

#include "session/commands.h"
#include "session/option_tables.h"
#include "ui/settings.h"
#include "worker/famicom_thread.h"

#include <QFileDialog>
#include <QString>

// The toolkit's own dialogs, as they come: they open in the working folder,
// propose no name, add no extension and remember nothing, so a session
// leaves no trace on the disk and every start behaves like the first.
QString MainTab::askFile(const Command &command, bool gba) {
    const OperationRow &row = command.row(gba);
    const QString caption = tr(row.caption);
    const QString filter = tr(row.filter);
    const QString start = QStringLiteral(".");
    // A command that reads the cartridge writes a file: the save dialog.
    const bool saveDialog = !row.writesCartridge;
    if (fileDialog)
        return fileDialog(saveDialog, caption, start, filter);
    if (saveDialog)
        return QFileDialog::getSaveFileName(this, caption, start, filter);
    return QFileDialog::getOpenFileName(this, caption, start, filter);
}

void MainTab::push_read_rom() {
    runCommand(kReadRom);
}

void MainTab::push_read_ram() {
    runCommand(kReadRam);
}

void MainTab::push_write_flash() {
    runCommand(kWriteFlash);
}

void MainTab::push_write_ram() {
    runCommand(kWriteRam);
}

// The board is put into its bus mode before the script and the name are
// looked at, so even a cancelled dialog reports a board that does not answer.
void MainTab::runCommand(const Command &command) {
    const bool gba = settingsPanel->getSysType() == SysGba;
    const QString name = askFile(command, gba);
    if (!name.isEmpty())
        pictures->forgetRun();
    RunRequest request{command, settingsPanel->panelChoices(), name};
    // The cartridge swapped since Info is found before the run starts.
    request.lastInfo = &infoFound;
    // The page goes Busy before the worker starts; the start line follows
    // it.
    const bool started = prepareAndStartRun(
        *thread, request, [this](const QString &line) { info(line); },
        [this] {
            setEnabledButtons(false);
            meter.start(runClock.elapsed());
            return true;
        });
    // A flash write gives the cartridge another ROM, and so another header:
    // what Info read no longer tells the next command which cartridge this
    // is, and would turn away a second flash write or a save write to the
    // very cartridge just written.
    const OperationRow &row = command.row(gba);
    if (started && row.writesCartridge && row.medium == Medium::Rom)
        infoFound = InfoFindings{};
}
