// The four cartridge commands (Dump, Read RAM, Write RAM, FLASH) as data, and
// the parts of their preparation that need no window: the window's slots and
// kavo-cli prepare the worker through the same steps and log the same lines.
#pragma once

#include "script/operation_table.h"
#include "session/info_report.h"
#include "session/panel_choices.h"
#include "worker/famicom_thread.h"

#include <QString>
#include <QtGlobal>
#include <functional>

// A button of the main tab, or a kavo-cli command that runs an operation:
// the operation for each system. What the operation means (its dialog, its
// start line, the flash-chip query, the backup) is its row in
// script/operation_table.h.
struct Command {
    OperationCode gbCode;
    OperationCode gbaCode;

    const OperationRow &row(bool gba) const { return *operationRow(gba ? gbaCode : gbCode); }
};

inline constexpr Command kReadRom{OpGbDumpRom, OpGbaDumpRom};
inline constexpr Command kReadRam{OpGbDumpSave, OpGbaDumpSave};
inline constexpr Command kWriteRam{OpGbWriteSave, OpGbaWriteSave};
inline constexpr Command kWriteFlash{OpGbFlashRom, OpGbaFlashRom};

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

// Where the preparation finds the board.
enum class BoardSearch {
    // The window's: the board the last discovery (Info, or the last run)
    // found. Before any, the mode entry fails and the user is told to press
    // Info. The run searches again.
    LastFound,
    // A new process's: searched for now. When none answers the preparation
    // goes on, and the run's own search says so.
    Now,
    // Found by an Info run a moment ago (kavo-cli --auto), which claimed it
    // into the worker's boardHold.
    FoundByInfo,
};

struct RunRequest {
    Command command;
    PanelChoices choices;
    // The user's file: empty when the dialog was cancelled.
    QString fileName;
    BoardSearch search = BoardSearch::LastFound;
    // FoundByInfo: what that Info read, which names the cartridge for a
    // backup without reading its header again.
    const InfoFindings *info = nullptr;
    // kavo-cli's --clock.
    bool saveClock = false;
    // The window's last Info (null before any): the cartridge in the slot is
    // held against it. A read goes on with a line that says so; a write
    // stops before it starts.
    const InfoFindings *lastInfo = nullptr;
};

// Both front ends' way from a command to a running worker, in the main
// tab's order: claim the board, enter the bus mode, check the script and
// the file name, read the cartridge's header and hold it against the last
// Info, copy the choices and the operation into the worker, ask a GB flash
// chip for its width and size, name the cartridge a save write backs up and
// hand over the sizes its header gives, then beforeStart (the front end's page or signals; false
// there starts nothing), start the worker, and log the start line and the file. False, with the
// lines said and the claim let go, when nothing started.
bool prepareAndStartRun(FamicomThread &worker, const RunRequest &request,
                        const std::function<void(const QString &)> &log,
                        const std::function<bool()> &beforeStart);
