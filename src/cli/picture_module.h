// The picture commands are built as a module of their own, which kavo-cli
// opens only when a command needs a picture. Images and PNG files need Qt
// Gui, and Qt Gui brings graphics, font and X libraries with it: linked into
// kavo-cli, every run (each dump, each save read) loaded them at start-up
// and kept them resident, for commands that never draw.
#pragma once

#include "cli/picture_commands.h"

// The module's commands, the same as picture_commands.h declares.
struct PictureCommands {
    int (*cameraPhotos)(const QString &savePath, const QString &dir, int scale,
                        const LineSink &out);
    bool (*bootPreview)(const QString &romPath, const QString &pngPath, const LineSink &out);
};

// The one symbol the module exports, looked up by this name.
inline constexpr char kPictureCommandsEntry[] = "kavoPictureCommands";

extern "C" {
using PictureCommandsEntry = const PictureCommands *(*)();
}
