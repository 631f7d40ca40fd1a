#include "preview/boot_preview.h"

#include "preview/frame_check.h"

#include <mgba-util/vfs.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>

#include <QLibrary>

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <vector>

namespace preview {

namespace {

// The system's mGBA library brings the whole media stack with it (video
// and audio codecs, font and image libraries: over 150 shared objects and
// some 40 MiB mapped). Linked into the program, every kavo-cli run paid
// for loading them, ten times the cost of its start-up without them. It is
// opened on the first preview instead, and a process that never previews
// never loads it. The functions are typed from mGBA's own headers.
struct MgbaLibrary {
    decltype(&mLogSetDefaultLogger) logSetDefaultLogger = nullptr;
    decltype(&mCoreFindVF) coreFindVF = nullptr;
    decltype(&mCoreInitConfig) coreInitConfig = nullptr;
    decltype(&mCoreConfigDeinit) coreConfigDeinit = nullptr;
    decltype(&mCoreConfigSetDefaultIntValue) coreConfigSetDefaultIntValue = nullptr;
    decltype(&mCoreLoadForeignConfig) coreLoadForeignConfig = nullptr;
    decltype(&VFileFromMemory) fileFromMemory = nullptr;
    decltype(&VFileMemChunk) fileMemChunk = nullptr;
    // Empty once every function above is found.
    QString error;
};

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function, QString &error) {
    function = reinterpret_cast<Function>(library.resolve(name));
    if (function == nullptr && error.isEmpty())
        error = QStringLiteral("the emulator library has no %1: %2")
                    .arg(QLatin1String(name), library.errorString());
    return function != nullptr;
}

// A game's own mistakes (writes to unmapped registers and the like) go to
// mGBA's log; a preview has no one to show them to.
void discardLog(struct mLogger *, int, enum mLogLevel, const char *, va_list) {}

MgbaLibrary openMgba() {
    MgbaLibrary mgba;
    // Never unloaded: the cores it hands out live until the process ends.
    QLibrary library(QStringLiteral(KAVO_MGBA_SONAME));
    if (!library.load()) {
        mgba.error = QStringLiteral("the emulator library could not be loaded: %1")
                         .arg(library.errorString());
        return mgba;
    }
    QString &error = mgba.error;
    resolve(library, "mLogSetDefaultLogger", mgba.logSetDefaultLogger, error);
    resolve(library, "mCoreFindVF", mgba.coreFindVF, error);
    resolve(library, "mCoreInitConfig", mgba.coreInitConfig, error);
    resolve(library, "mCoreConfigDeinit", mgba.coreConfigDeinit, error);
    resolve(library, "mCoreConfigSetDefaultIntValue", mgba.coreConfigSetDefaultIntValue, error);
    resolve(library, "mCoreLoadForeignConfig", mgba.coreLoadForeignConfig, error);
    resolve(library, "VFileFromMemory", mgba.fileFromMemory, error);
    resolve(library, "VFileMemChunk", mgba.fileMemChunk, error);
    if (error.isEmpty()) {
        static mLogger logger = {discardLog, nullptr};
        mgba.logSetDefaultLogger(&logger);
    }
    return mgba;
}

// Opened once, by whichever thread previews first.
const MgbaLibrary &mgbaLibrary() {
    static const MgbaLibrary library = openMgba();
    return library;
}

struct CoreDeleter {
    void operator()(mCore *core) const {
        mgbaLibrary().coreConfigDeinit(&core->config);
        core->deinit(core);
    }
};

// Larger than any screen the cores draw (GBA 240 x 160, GB with a frame
// 256 x 224).
constexpr unsigned kWidest = 256;
constexpr unsigned kTallest = 224;

} // namespace

bool bootPreviewBuiltIn() {
    return true;
}

namespace {

// An endless jump at the image's entry point, so that only the console's
// start-up touches the screen: SM83 "jr -2" at 0x100, ARM "b ." at 0.
void stallAtEntry(std::vector<uint8_t> &image, enum mPlatform platform) {
    if (platform == mPLATFORM_GB && image.size() >= 0x102) {
        image[0x100] = 0x18;
        image[0x101] = 0xFE;
    } else if (platform == mPLATFORM_GBA && image.size() >= 4) {
        const uint8_t branchToSelf[4] = {0xFE, 0xFF, 0xFF, 0xEA};
        std::copy(std::begin(branchToSelf), std::end(branchToSelf), image.begin());
    }
}

QImage runImage(const QByteArray &rom, int frames, bool stalled, QString &error) {
    const MgbaLibrary &mgba = mgbaLibrary();
    if (!mgba.error.isEmpty()) {
        error = mgba.error;
        return QImage();
    }
    // mGBA maps the image in place and may patch it (GB controllers mirror
    // banks into it), so it gets its own copy that outlives the core.
    std::vector<uint8_t> image(rom.begin(), rom.end());
    VFile *romFile = mgba.fileFromMemory(image.data(), image.size());
    if (romFile == nullptr) {
        error = QStringLiteral("the emulator core cannot take the image");
        return QImage();
    }
    mCore *found = mgba.coreFindVF(romFile);
    if (found == nullptr) {
        romFile->close(romFile);
        error = QStringLiteral("the image is neither a GB/GBC nor a GBA ROM");
        return QImage();
    }
    if (!found->init(found)) {
        romFile->close(romFile);
        error = QStringLiteral("the emulator core could not start");
        return QImage();
    }
    std::unique_ptr<mCore, CoreDeleter> core(found);
    if (stalled)
        stallAtEntry(image, core->platform(core.get()));
    // No configuration file is read, so no boot program or BIOS is looked
    // for: the core sets up the registers as the boot program leaves them.
    mgba.coreInitConfig(core.get(), nullptr);
    mgba.coreConfigSetDefaultIntValue(&core->config, "useBios", 0);
    mgba.coreConfigSetDefaultIntValue(&core->config, "skipBios", 1);

    // The console's own screen, without a frame around it.
    mgba.coreConfigSetDefaultIntValue(&core->config, "sgb.borders", 0);
    mgba.coreLoadForeignConfig(core.get(), &core->config);
    // The renderer needs its buffer before the image is loaded, when the
    // screen size may not be known yet (a GB core answers with room for a
    // frame until it knows the model): the largest size, the real one read
    // after the run.
    unsigned stride = 0;
    unsigned rows = 0;
    core->desiredVideoDimensions(core.get(), &stride, &rows);
    stride = std::max(stride, kWidest);
    rows = std::max(rows, kTallest);
    std::vector<color_t> screen(static_cast<std::size_t>(stride) * rows);
    core->setVideoBuffer(core.get(), screen.data(), stride);
    if (!core->loadROM(core.get(), romFile)) {
        error = QStringLiteral("the emulator core does not accept the image");
        return QImage();
    }
    // Save RAM in memory only: a preview never writes a file beside the dump.
    VFile *saveFile = mgba.fileMemChunk(nullptr, 0);
    if (saveFile == nullptr || !core->loadSave(core.get(), saveFile)) {
        error = QStringLiteral("the emulator core could not attach save memory");
        return QImage();
    }
    core->reset(core.get());
    for (int i = 0; i < frames; ++i)
        core->runFrame(core.get());

    unsigned width = 0;
    unsigned height = 0;
    core->desiredVideoDimensions(core.get(), &width, &height);
    if (width == 0 || height == 0 || width > stride || height > rows) {
        error =
            QStringLiteral("the emulator core reports a screen of %1 x %2").arg(width).arg(height);
        return QImage();
    }
    // mGBA's 32-bit pixels hold red in the lowest byte, which in memory order
    // is Qt's RGBX8888.
    const QImage frame(reinterpret_cast<const uchar *>(screen.data()), static_cast<int>(width),
                       static_cast<int>(height), static_cast<int>(stride * sizeof(color_t)),
                       QImage::Format_RGBX8888);
    return frame.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage runBootPreview(const QByteArray &rom, int frames, QString &error) {
    return runImage(rom, frames, false, error);
}

bool previewShowsGame(const QByteArray &rom, const QImage &frame) {
    if (!showsPicture(frame))
        return false;
    QString error;
    const QImage startUp = runImage(rom, kBootFrames, true, error);
    return startUp.isNull() || startUp != frame;
}

} // namespace preview
