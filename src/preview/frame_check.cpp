/*
 * Compares a frame's pixels with the top left one, ending at the first that differs, and holds the
 * text for a frame that fails.
 */
#include "preview/frame_check.h"

#include <QCoreApplication>

namespace preview {

bool showsPicture(const QImage &frame) {
    if (frame.isNull())
        return false;
    // One 32-bit word per pixel, whatever the source format, lets a scan line be read as QRgb.
    const QImage pixels = frame.convertToFormat(QImage::Format_RGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] != first)
                return true;
        }
    }
    return false;
}

QString noPictureText() {
    return QCoreApplication::translate("BootPreview",
                                       "The dump did not show a picture: it may not boot.");
}

} // namespace preview
