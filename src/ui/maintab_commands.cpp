// The four cartridge commands (Dump, Read RAM, Write RAM, FLASH): one path
// from the button to the running worker, with the shared preparation step and
// the flash-chip query that FLASH makes for GB/GBC.
#include "ui/main_tab.h"
#include "ui/run_pictures.h"

#include "session/board_hold.h"
#include "session/cartridge_name.h"
#include "session/commands.h"
#include "session/flash_probe.h"
#include "session/option_tables.h"
#include "ui/settings.h"
#include "worker/famicom_thread.h"

#include <QFileDialog>
#include <QString>
#include <QThread>

// The toolkit's own dialogs, as they come: they open in the working folder,
// propose no name, add no extension and remember nothing, so a session
// leaves no trace on the disk and every start behaves like the first.
QString MainTab::askFile(const Command &command, bool gba) {
    const QString caption = tr(command.caption);
    const QString filter = tr(gba ? command.gbaFilter : command.gbFilter);
    const QString start = QStringLiteral(".");
    if (fileDialog)
        return fileDialog(command.saveDialog, caption, start, filter);
    if (command.saveDialog)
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

void MainTab::runCommand(const Command &command) {
    const bool gba = settingsPanel->getSysType() == SysGba;
    const QString name = askFile(command, gba);
    if (!name.isEmpty())
        pictures->forgetRun();
    if (!prepareOperation(name)) {
        thread->boardHold.reset();
        return;
    }
    thread->operation = gba ? command.gbaCode : command.gbCode;
    // The size the chip reports is only shown; the write goes by the file.
    // GBA has no flash write: the run refuses it after reading the file, and
    // flash16Bit keeps whatever the last GB probe found.
    if (command.probesGbFlashChip && !gba)
        thread->flash16Bit = probeGbFlashChip([this](const QString &line) { info(line); });
    // Read from the header now rather than taken from the last Info: the
    // cartridge may have been changed since.
    const CartridgeName cartridge =
        command.backsUpSave ? cartridgeNameForBackup(gba, nullptr) : CartridgeName{};
    thread->cartridgeName = cartridge.title;
    thread->cartridgeIdentity = cartridge.identity;

    // The page goes Busy before the worker starts, and the start line is
    // logged after it: the worker's own lines arrive queued, so this one
    // still shows first.
    setEnabledButtons(false);
    meter.start(runClock.elapsed());
    thread->start(QThread::NormalPriority);
    info(tr(command.startText) + QStringLiteral("\n") + name);
}

// The board is put into its bus mode before the script and the name are
// looked at, so even a cancelled dialog reports a board that does not answer.
// The script path is built from fixed names: the translation files must not
// be able to point the program at another script.
bool MainTab::prepareOperation(const QString &fileName) {
    // A run reports its outcome as its last act, so the page can be Idle again
    // while the thread is still winding down. Let it end before its fields are
    // rewritten: start() on a running thread does nothing, and the page would
    // stay Busy with no run behind it.
    thread->wait();
    // From the first command sent to the end of the run, which lets go.
    if (!holdFoundBoard(thread->boardHold, [this](const QString &line) { info(line); }))
        return false;

    const bool gba = settingsPanel->getSysType() == SysGba;
    const QString scriptPath = mapperScriptPath(gba, settingsPanel->getMbcScript());
    if (!enterModeAndFindScript(gba, true, scriptPath, [this](const QString &line) { info(line); }))
        return false;
    if (fileName.isEmpty())
        return false;

    copyChoicesInto(*thread, settingsPanel->panelChoices(), fileName, scriptPath);
    return true;
}
