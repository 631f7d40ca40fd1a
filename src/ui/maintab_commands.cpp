// The four cartridge commands (Dump, Read RAM, Write RAM, FLASH), their shared
// preparation step and the flash-chip query that FLASH makes for GB/GBC.
#include "main_tab.h"

#include "commands.h"
#include "famicom_thread.h"
#include "flash_probe.h"
#include "option_tables.h"
#include "settings.h"

#include <QFileDialog>
#include <QString>
#include <QThread>

namespace {

bool isGba(MainTab &tab) {
    return tab.settings()->getSysType() == SysGba;
}

QString askFile(MainTab &tab, const Command &command, bool gba) {
    const QString caption = MainTab::tr(command.caption);
    const QString filter = MainTab::tr(gba ? command.gbaFilter : command.gbFilter);
    if (tab.fileDialog)
        return tab.fileDialog(command.saveDialog, caption, filter);
    if (command.saveDialog)
        return QFileDialog::getSaveFileName(&tab, caption, QStringLiteral("."), filter);
    return QFileDialog::getOpenFileName(&tab, caption, QStringLiteral("."), filter);
}

// The page goes Busy before the worker starts, and the start line is logged
// after it: the worker's own lines arrive queued, so this one still shows first.
void startCommand(MainTab &tab, const Command &command, const QString &fileName) {
    tab.setEnabledButtons(false);
    tab.worker()->start(QThread::NormalPriority);
    tab.info(MainTab::tr(command.startText) + QStringLiteral("\n") + fileName);
}

// FLASH for GB/GBC asks the chip for its width first; the size it reports
// is only shown, the write goes by the file.
void probeFlashChip(MainTab &tab) {
    FamicomThread *worker = tab.worker();
    worker->operation = OpGbFlashRom;
    worker->flash16Bit = probeGbFlashChip([&tab](const QString &line) { tab.info(line); });
}

} // namespace

void MainTab::push_read_rom() {
    const bool gba = isGba(*this);
    const QString name = askFile(*this, kReadRom, gba);
    if (!prepareOperation(name))
        return;
    thread->operation = gba ? kReadRom.gbaCode : kReadRom.gbCode;
    startCommand(*this, kReadRom, name);
}

void MainTab::push_read_ram() {
    const bool gba = isGba(*this);
    const QString name = askFile(*this, kReadRam, gba);
    if (!prepareOperation(name))
        return;
    thread->operation = gba ? kReadRam.gbaCode : kReadRam.gbCode;
    startCommand(*this, kReadRam, name);
}

void MainTab::push_write_flash() {
    const bool gba = isGba(*this);
    const QString name = askFile(*this, kWriteFlash, gba);
    if (!prepareOperation(name))
        return;
    // GBA has no flash write; the run refuses it after reading the file, and
    // flash16Bit keeps whatever the last GB probe found.
    if (gba)
        thread->operation = kWriteFlash.gbaCode;
    else
        probeFlashChip(*this);
    startCommand(*this, kWriteFlash, name);
}

void MainTab::push_write_ram() {
    const bool gba = isGba(*this);
    const QString name = askFile(*this, kWriteRam, gba);
    if (!prepareOperation(name))
        return;
    thread->operation = gba ? kWriteRam.gbaCode : kWriteRam.gbCode;
    startCommand(*this, kWriteRam, name);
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

    const bool gba = isGba(*this);
    const QString scriptPath = mapperScriptPath(gba, settingsPanel->getMbcScript());
    if (!enterModeAndFindScript(gba, true, scriptPath, [this](const QString &line) { info(line); }))
        return false;
    if (fileName.isEmpty())
        return false;

    copyChoicesInto(*thread, settingsPanel->panelChoices(), fileName, scriptPath);
    return true;
}
