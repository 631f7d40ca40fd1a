// The four cartridge commands (Dump, Read RAM, Write RAM, FLASH), their shared
// preparation step and the flash-chip query that FLASH makes for GB/GBC.
#include "main_tab.h"

#include "bus_access.h"
#include "famicom_thread.h"
#include "option_tables.h"
#include "settings.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <cstdint>

namespace {

// What tells the four commands apart; texts are translated in MainTab.
struct Command {
    bool saveDialog; // save-file dialog (output) or open-existing-file dialog (input)
    const char *caption;
    const char *gbFilter;
    const char *gbaFilter;
    OperationCode gbCode;
    OperationCode gbaCode;
    const char *startText;
};

constexpr Command kReadRom{true,
                           QT_TRANSLATE_NOOP("MainTab", "Read ROM to..."),
                           QT_TRANSLATE_NOOP("MainTab", "GB/GBC Rom (*.gb *.gbc)"),
                           QT_TRANSLATE_NOOP("MainTab", "GBA Rom (*.gba)"),
                           OpGbDumpRom,
                           OpGbaDumpRom,
                           QT_TRANSLATE_NOOP("MainTab", "Reading data from ROM to file:")};
constexpr Command kReadRam{true,
                           QT_TRANSLATE_NOOP("MainTab", "Read save to..."),
                           QT_TRANSLATE_NOOP("MainTab", "GB/GBC save (*.sav)"),
                           QT_TRANSLATE_NOOP("MainTab", "GBA save (*.sav)"),
                           OpGbDumpSave,
                           OpGbaDumpSave,
                           QT_TRANSLATE_NOOP("MainTab", "Reading data from save to file:")};
constexpr Command kWriteRam{false,
                            QT_TRANSLATE_NOOP("MainTab", "Get Save File."),
                            QT_TRANSLATE_NOOP("MainTab", "GB/GBC save (*.sav)"),
                            QT_TRANSLATE_NOOP("MainTab", "GBA save (*.sav)"),
                            OpGbWriteSave,
                            OpGbaWriteSave,
                            QT_TRANSLATE_NOOP("MainTab", "Writing save to cartridge from file:")};
constexpr Command kWriteFlash{false,
                              QT_TRANSLATE_NOOP("MainTab", "Get ROM File."),
                              QT_TRANSLATE_NOOP("MainTab", "GB/GBC ROM (*.gb *.gbc)"),
                              QT_TRANSLATE_NOOP("MainTab", "GBA ROM (*.gba)"),
                              OpGbFlashRom,
                              OpGbaFlashRom,
                              QT_TRANSLATE_NOOP("MainTab", "Writing rom to cartridge from file:")};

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

// CFI query through the GB bus. A chip in 16-bit layout answers "QRY" on the
// even bytes from 0x20; its device size (a power of two in bytes) is at 0x4E.
constexpr uint32_t kCfiQueryAddress = 0x00AA;
constexpr uint32_t kCfiQueryCommand = 0x98;
constexpr uint32_t kReadArrayCommand = 0xF0;
constexpr uint32_t kProbeLength = 128;
constexpr uint32_t kSizeCodeOffset = 0x4E;

void probeFlashChip(MainTab &tab) {
    FamicomThread *worker = tab.worker();
    const BusAccessTable &bus = busAccess();
    uint8_t answer[kProbeLength] = {};
    uint32_t address = kCfiQueryAddress;
    uint32_t value = kCfiQueryCommand;
    bool answered = false;

    if (bus.gbWrite != nullptr && bus.gbRead != nullptr) {
        bus.gbWrite(&address, &value, 1);
        // A read that delivers nothing counts as no answer (8-bit width).
        answered = bus.gbRead(0, answer, kProbeLength) == static_cast<int>(kProbeLength);
        address = 0x0000;
        value = kReadArrayCommand;
        bus.gbWrite(&address, &value, 1);
    }

    worker->operation = OpGbFlashRom;
    worker->flash16Bit = 0;
    if (!answered || answer[0x20] != 'Q' || answer[0x22] != 'R' || answer[0x24] != 'Y') {
        tab.info(MainTab::tr("Flash chip is 8bit width"));
        return;
    }
    worker->flash16Bit = 1;
    tab.info(MainTab::tr("Flash chip is 16bit width"));
    // Codes 20-27 are the chips these cartridges carry (1-128 MiB); any other
    // code is shown as 2^code bytes while that is a whole number of KiB that
    // fits in 32 bits, and not at all otherwise.
    const unsigned code = answer[kSizeCodeOffset];
    if (code >= 10 && code <= 31) {
        const uint32_t kib = (uint32_t{1} << code) / 1024;
        tab.info(MainTab::tr("Flash chip size is :") + QString::number(kib) + MainTab::tr("KB"));
    }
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
    const bool gba = isGba(*this);
    const QString scriptPath = QCoreApplication::applicationDirPath() + QStringLiteral("/mapper/") +
                               (gba ? QStringLiteral("gba.nut") : settingsPanel->getMbcScript());

    if ((gba ? enterGbaMode() : enterGbMode()) == 0) {
        info(tr("Initialize device error."));
        return false;
    }
    if (!QFileInfo::exists(scriptPath)) {
        info(tr("Not exists script file :"));
        info(scriptPath);
        info(QStringLiteral("<hr><br>"));
        return false;
    }
    if (fileName.isEmpty())
        return false;

    thread->fileName = fileName;
    thread->scriptPath = scriptPath;
    if (gba) {
        thread->romSize = settingsPanel->getGbaRomSize();
        thread->ramSize = settingsPanel->getGbaRamSize();
        thread->gbaRamType = settingsPanel->getGbaRamType();
    } else {
        thread->romSize = settingsPanel->getGbRomSize();
        thread->ramSize = settingsPanel->getGbRamSize();
    }
    thread->verify = settingsPanel->getCheckType();
    return true;
}
