// kavo-cli's picture commands: the photos of a camera save, and the boot
// preview of a ROM image (standalone, or after dump-rom --preview).
#pragma once

#include <QString>
#include <functional>

using LineSink = std::function<void(const QString &)>;

// camera-photos SAVE DIR: 0 when every photo was written (an empty album
// too), 1 with the reason on stderr otherwise.
int runCameraPhotos(const QString &savePath, const QString &dir, int scale, const LineSink &out);

// Runs the ROM file romPath for a few seconds of game time and writes the
// last frame to pngPath. A frame without a picture is reported, not failed.
// True when the PNG was written.
bool writeBootPreview(const QString &romPath, const QString &pngPath, const LineSink &out);
