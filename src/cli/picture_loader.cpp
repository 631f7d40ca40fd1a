// kavo-cli's side of the picture commands: the module that holds them is
// opened on the first call, from the program's own folder.
#include "cli/picture_module.h"

#include <QCoreApplication>
#include <QLibrary>
#include <cstdio>

namespace {

// Null, and the reason on stderr, when the module is missing or is not the
// one this program was built with.
const PictureCommands *pictureCommands() {
    static const PictureCommands *commands = [] {
        // Never unloaded: Qt Gui keeps state of its own until the process ends.
        QLibrary module(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/" KAVO_PICTURE_MODULE));
        const auto entry = reinterpret_cast<PictureCommandsEntry>(
            module.load() ? module.resolve(kPictureCommandsEntry) : nullptr);
        if (entry == nullptr) {
            std::fprintf(stderr, "kavo-cli: the picture commands cannot be loaded: %s\n",
                         module.errorString().toLocal8Bit().constData());
            return static_cast<const PictureCommands *>(nullptr);
        }
        return entry();
    }();
    return commands;
}

} // namespace

int runCameraPhotos(const QString &savePath, const QString &dir, int scale, const LineSink &out) {
    const PictureCommands *commands = pictureCommands();
    return commands ? commands->cameraPhotos(savePath, dir, scale, out) : 1;
}

bool writeBootPreview(const QString &romPath, const QString &pngPath, const LineSink &out) {
    const PictureCommands *commands = pictureCommands();
    return commands != nullptr && commands->bootPreview(romPath, pngPath, out);
}
