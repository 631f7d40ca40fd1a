// The four cartridge commands (Dump, Read RAM, Write RAM, FLASH) as data, and
// the parts of their preparation that need no window: the window's slots and
// kavo-cli prepare the worker through the same steps and log the same lines.
#pragma once

#include "session/panel_choices.h"
#include "worker/famicom_thread.h"

#include <QString>
#include <QtGlobal>
#include <functional>

// What tells the commands apart; texts are translated in MainTab.
struct Command {
    bool saveDialog; // save-file dialog (output) or open-existing-file dialog (input)
    const char *caption;
    const char *gbFilter;
    const char *gbaFilter;
    OperationCode gbCode;
    OperationCode gbaCode;
    const char *startText;
    // GB/GBC only: the flash chip is asked for its width before the run.
    bool probesGbFlashChip = false;
    // The save on the cartridge is backed up first, filed under the name the
    // header gives (session/cartridge_name.h).
    bool backsUpSave = false;
};

inline constexpr Command kReadRom{true,
                                  QT_TRANSLATE_NOOP("MainTab", "Read ROM to..."),
                                  QT_TRANSLATE_NOOP("MainTab", "GB/GBC Rom (*.gb *.gbc)"),
                                  QT_TRANSLATE_NOOP("MainTab", "GBA Rom (*.gba)"),
                                  OpGbDumpRom,
                                  OpGbaDumpRom,
                                  QT_TRANSLATE_NOOP("MainTab", "Reading data from ROM to file:")};
inline constexpr Command kReadRam{true,
                                  QT_TRANSLATE_NOOP("MainTab", "Read save to..."),
                                  QT_TRANSLATE_NOOP("MainTab", "GB/GBC save (*.sav)"),
                                  QT_TRANSLATE_NOOP("MainTab", "GBA save (*.sav)"),
                                  OpGbDumpSave,
                                  OpGbaDumpSave,
                                  QT_TRANSLATE_NOOP("MainTab", "Reading data from save to file:")};
inline constexpr Command kWriteRam{
    false,
    QT_TRANSLATE_NOOP("MainTab", "Get Save File."),
    QT_TRANSLATE_NOOP("MainTab", "GB/GBC save (*.sav)"),
    QT_TRANSLATE_NOOP("MainTab", "GBA save (*.sav)"),
    OpGbWriteSave,
    OpGbaWriteSave,
    QT_TRANSLATE_NOOP("MainTab", "Writing save to cartridge from file:"),
    false,
    true};
inline constexpr Command kWriteFlash{
    false,
    QT_TRANSLATE_NOOP("MainTab", "Get ROM File."),
    QT_TRANSLATE_NOOP("MainTab", "GB/GBC ROM (*.gb *.gbc)"),
    QT_TRANSLATE_NOOP("MainTab", "GBA ROM (*.gba)"),
    OpGbFlashRom,
    OpGbaFlashRom,
    QT_TRANSLATE_NOOP("MainTab", "Writing rom to cartridge from file:"),
    true};

// The mapper script beside the program: "gba.nut" for GBA, else the chosen
// controller's script. Fixed names, never translated: a translation file
// must not be able to point the program at another script.
QString mapperScriptPath(bool gba, const QString &mbcScript);

// Puts the board into the command's bus mode (unless enterMode is false),
// then checks that the script exists. On failure logs the main tab's lines
// and returns false.
bool enterModeAndFindScript(bool gba, bool enterMode, const QString &scriptPath,
                            const std::function<void(const QString &)> &log);

// Copies the file, the script and the chosen system's sizes into the worker;
// a GB/GBC command leaves gbaRamType as it was.
void copyChoicesInto(FamicomThread &worker, const PanelChoices &choices, const QString &fileName,
                     const QString &scriptPath);
