// kavo-cli's command line and the settings it stands for. The settings mirror
// the window's settings panel: the same defaults, the same rows, the same
// way Info's findings select them, so a command runs with exactly the values
// the window would give the worker.
#pragma once

#include "session/info_report.h"
#include "session/panel_choices.h"

#include <QString>
#include <QStringList>
#include <optional>

enum class CliCommand {
    Info,
    DumpRom,
    ReadSave,
    WriteSave,
    Flash,
    Check,
    CameraPhotos,
    Preview,
    Backups,
    ProbeSave
};

struct CliRequest {
    CliCommand command = CliCommand::Info;
    QString fileName;
    QString secondFile;                   // camera-photos: the folder; preview: the PNG
    QStringList checkFiles;               // check: the dump files, one or more
    std::optional<QString> knownGoodList; // check: a list file in place of the built-in one
    QString backupName;                   // backups: only this cartridge's, when not empty
    bool help = false;
    bool version = false;
    bool autoDetect = false;
    bool probeSave = false; // --auto may run the save probe, which writes
    bool verify = false;
    bool noVerify = false;
    bool clock = false; // read-save, write-save: the clock trailer after the RAM image
    std::optional<QString> system;
    std::optional<QString> mbc;
    std::optional<QString> romSize;
    std::optional<QString> ramSize;
    std::optional<QString> saveType;
    int scale = 1;                     // camera-photos --scale
    std::optional<QString> previewPng; // dump-rom, check: --preview
    // dump-rom, read-save, write-save: --reads 1 reads once; --settle reads
    // until every byte was read the same twice.
    bool readOnce = false;
    bool settle = false;

    // An option that says how to treat the cartridge: what the commands that
    // never read one (check, backups, the file commands, info, probe-save) refuse.
    bool hasBoardOptions() const {
        return system || mbc || romSize || ramSize || saveType || autoDetect || verify ||
               noVerify || readOnce || settle;
    }
};

// The commands that work on files alone and never touch the board.
inline bool isFileCommand(CliCommand command) {
    return command == CliCommand::CameraPhotos || command == CliCommand::Preview;
}

// False with a message on a usage error.
bool parseCommandLine(const QStringList &arguments, CliRequest &request, QString &error);

// The options whose validity does not depend on the system: checked before
// the board is touched even when --auto leaves the system open.
bool checkOptionValues(const CliRequest &request, QString &error);

// Applies the named options over settings, as a user changing the panel
// would; a value the panel does not offer for the system is an error that
// lists the values it does offer.
bool applyOptions(const CliRequest &request, PanelChoices &settings, QString &error);

QString helpText();
