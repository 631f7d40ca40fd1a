// The build without an emulator core (KAVO_BOOT_PREVIEW=OFF): the preview
// is reported as missing, and dumps go on exactly as before.
#include "preview/boot_preview.h"

#include "preview/frame_check.h"

namespace preview {

bool bootPreviewBuiltIn() {
    return false;
}

QImage runBootPreview(const QByteArray &, int, QString &error) {
    error =
        QStringLiteral("this build has no boot preview (configured with KAVO_BOOT_PREVIEW=OFF)");
    return QImage();
}

bool previewShowsGame(const QByteArray &, const QImage &frame) {
    return showsPicture(frame);
}

} // namespace preview
