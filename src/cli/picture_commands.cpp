// Built into the picture module (picture_module.h), not into kavo-cli.
#include "cli/picture_module.h"

#include "cli/input_files.h"
#include "files/output_file.h"
#include "session/quoted_names.h"

#include "preview/boot_preview.h"
#include "preview/camera_photos.h"
#include "preview/frame_check.h"

#include <QBuffer>
#include <QFile>
#include <cstdio>

namespace {

void failure(const QString &text) {
    // The reason may quote a file name given on the command line.
    std::fprintf(stderr, "kavo-cli: %s\n", oneLineText(text).toLocal8Bit().constData());
}

// Paths go to out only once exportAlbum() has reported success, so a failed export lists nothing
// even if some names were already collected in written.
int cameraPhotos(const QString &savePath, const QString &dir, int scale, const LineSink &out) {
    QStringList written;
    QString error;
    if (!camera::exportAlbum(savePath, dir, scale, written, error)) {
        failure(error);
        return 1;
    }
    for (const QString &path : written)
        out(path);
    out(QStringLiteral("%1 photo(s) written.").arg(written.size()));
    return 0;
}

// Each failure here is reported through out and the return value, never through failure(), so the
// caller decides where the line appears.
bool bootPreview(const QString &romPath, const QString &pngPath, const LineSink &out) {
    // The limit kLargestRomFile is given to this check because readAll() below takes the whole
    // file into memory.
    const QString problem = inputFileProblem(romPath, kLargestRomFile, QStringLiteral("ROM image"));
    if (!problem.isEmpty()) {
        out(QStringLiteral("Boot preview: cannot read %1: %2").arg(romPath, problem));
        return false;
    }
    QFile file(romPath);
    if (!file.open(QIODevice::ReadOnly)) {
        out(QStringLiteral("Boot preview: cannot read %1: %2").arg(romPath, file.errorString()));
        return false;
    }
    QString error;
    const QByteArray rom = file.readAll();
    const QImage frame = preview::runBootPreview(rom, preview::kBootFrames, error);
    if (frame.isNull()) {
        out(QStringLiteral("Boot preview: %1").arg(error));
        return false;
    }
    // The PNG is encoded in memory first, so a failed encoding never touches pngPath. The preset
    // reason covers open() and save(), which supply no text of their own here.
    QByteArray png;
    QBuffer encoded(&png);
    std::string reason = QFile::encodeName(pngPath).toStdString() + ": the picture cannot be made";
    if (!encoded.open(QIODevice::WriteOnly) || !frame.save(&encoded, "PNG") ||
        !files::writeWholeFile(QFile::encodeName(pngPath).toStdString(), png.constData(),
                               static_cast<size_t>(png.size()), reason)) {
        out(QStringLiteral("Boot preview: cannot write %1")
                .arg(QString::fromLocal8Bit(reason.c_str())));
        return false;
    }
    out(QStringLiteral("Boot preview: %1").arg(pngPath));
    // This test comes after the file is written: a frame that shows no game adds a line to out,
    // but the picture stays and the result is still true.
    if (!preview::previewShowsGame(rom, frame))
        out(preview::noPictureText());
    return true;
}

// The initialisers are positional and must follow the field order of PictureCommands. The table
// has static storage, so the pointer handed out stays valid while the module is loaded.
const PictureCommands kCommands = {cameraPhotos, bootPreview};

} // namespace

// C linkage keeps the symbol unmangled. Its name must equal the text of kPictureCommandsEntry, or
// the loader's lookup by string finds nothing.
extern "C" Q_DECL_EXPORT const PictureCommands *kavoPictureCommands() {
    return &kCommands;
}
