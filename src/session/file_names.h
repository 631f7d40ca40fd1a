// The names the commands' file dialogs propose: the cartridge the last Info
// found, made safe for any file system, with the extension its kind of file
// takes.
#pragma once

#include "session/info_report.h"

#include <QString>

enum class FileKind { Rom, Save };

// ".gba" for a GBA ROM; ".gbc" for a GB ROM whose header sets the colour
// flag, else ".gb"; ".sav" for any save. info may be empty.
QString fileExtension(const InfoFindings &info, bool gba, FileKind kind);

// The name to propose for a file of this kind, or an empty string when the
// last Info found no cartridge of the chosen system (the dialog then
// proposes nothing rather than another cartridge's name). GB/GBC: the
// title; GBA: the title and the game code.
QString proposedFileName(const InfoFindings &info, bool gba, FileKind kind);

// Letters and digits kept, every run of anything else one '_', none at
// either end; at most 64 characters.
QString safeFileStem(const QString &text);

// name with extension appended when its last part has none; "." alone or a
// name ending in "." counts as having none.
QString withDefaultExtension(const QString &name, const QString &extension);
