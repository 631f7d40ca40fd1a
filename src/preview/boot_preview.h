// A first look at a ROM dump: the image run from power-on for a few seconds
// of game time in an emulator core, and the last frame it drew. A checksum
// only says whether bytes match a list; this shows homebrew, prototypes and
// unlisted releases doing what a game does first.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace preview {

// About three seconds of game time on either system (both draw ~60 frames a
// second).
constexpr int kBootFrames = 180;

// False when this build has no emulator core for the preview.
bool bootPreviewBuiltIn();

// Runs rom (a GB/GBC or GBA image, told apart by its header) for frames
// frames, starting as the console would after its boot program, which is
// not needed. Returns the last frame at the console's resolution, or a null
// image and the reason.
QImage runBootPreview(const QByteArray &rom, int frames, QString &error);

// Whether frame, the boot preview of rom after kBootFrames frames, shows
// anything the game drew: false for a screen of one colour, and for the
// screen the console's start-up alone leaves (on GB its logo), which a game
// that hangs at once never replaces.
bool previewShowsGame(const QByteArray &rom, const QImage &frame);

} // namespace preview
