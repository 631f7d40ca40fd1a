#include "ui/run_pictures.h"

#include "preview/boot_preview.h"
#include "preview/camera_photos.h"
#include "preview/frame_check.h"
#include "session/commands.h"
#include "worker/famicom_thread.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <vector>

namespace {

// Only a camera save has the album layout; telling it by its content works
// whether or not Info ran before Read RAM.
bool holdsCameraAlbum(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != camera::kSaveSize)
        return false;
    std::vector<camera::Photo> photos;
    QString error;
    return camera::decodeAlbum(file.readAll(), photos, error);
}

} // namespace

RunPictures::RunPictures(FamicomThread &worker, LogLine log, QWidget *parent)
    : QWidget(parent), worker(worker), log(std::move(log)) {
    previewLabel = new QLabel(this);
    previewLabel->setObjectName(QStringLiteral("bootPreview"));
    previewLabel->hide();
    exportButton = new QPushButton(tr("Export photos…"), this);
    exportButton->setObjectName(QStringLiteral("exportPhotosButton"));
    scaleBox = new QComboBox(this);
    scaleBox->setObjectName(QStringLiteral("photoScale"));
    for (int factor : {1, 2, 4})
        scaleBox->addItem(QStringLiteral("×%1").arg(factor), factor);
    exportButton->hide();
    scaleBox->hide();

    auto *row = new QHBoxLayout;
    row->addWidget(previewLabel);
    row->addWidget(scaleBox);
    row->addWidget(exportButton);
    row->setSizeConstraint(QLayout::SetFixedSize);
    setLayout(row);
    // A tool window stays above the main window and closes with it.
    setWindowFlags(Qt::Tool);
    setAttribute(Qt::WA_ShowWithoutActivating);

    connect(&worker, &FamicomThread::error, this, &RunPictures::runEnded);
    connect(exportButton, &QPushButton::clicked, this, &RunPictures::exportPhotos);
}

RunPictures::~RunPictures() {
    if (previewThread)
        previewThread->wait();
}

void RunPictures::forgetRun() {
    ++runNumber;
    previewLabel->hide();
    showOrHide();
}

void RunPictures::showOrHide() {
    const bool holdsSomething = !previewLabel->isHidden() || !exportButton->isHidden();
    if (!holdsSomething) {
        hide();
        return;
    }
    setWindowTitle(previewLabel->isHidden() ? tr("Camera photos") : tr("Boot preview"));
    // Polished before it is measured: the style's margins come with it.
    ensurePolished();
    layout()->activate();
    adjustSize();
    // Shown first: only a shown window knows the frame it gets around it.
    show();
    const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen *where = main ? main->screen() : screen();
    if (main && where) {
        const QRect screenRect = where->availableGeometry();
        const QRect mainRect = main->frameGeometry();
        const QSize size = frameGeometry().size();
        constexpr int kGap = 8;
        const int right = mainRect.right() + 1 + kGap;
        const int left = mainRect.left() - kGap - size.width();
        QPoint at(right, mainRect.top());
        if (right + size.width() > screenRect.right() + 1 && left >= screenRect.left()) {
            at.setX(left);
        } else if (right + size.width() > screenRect.right() + 1 && crowdedArea) {
            // No room on either side: over the top right of the log, where
            // it hides no button and the newest lines stay in sight.
            const QPoint corner = crowdedArea->mapToGlobal(QPoint(crowdedArea->width(), 0));
            at = QPoint(corner.x() - kGap - size.width(), corner.y() + kGap);
        }
        // Whatever was chosen, on the screen.
        at.setX(std::clamp(at.x(), screenRect.left(),
                           std::max(screenRect.left(), screenRect.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screenRect.top(),
                           std::max(screenRect.top(), screenRect.bottom() + 1 - size.height())));
        move(at);
    }
}

void RunPictures::runEnded(int err) {
    const bool succeeded = err == 1;
    const OperationRow *row = operationRow(worker.operation);
    // Photos come from a GB save read; the album is told by its content.
    const bool saveRead =
        row != nullptr && !row->gba && row->medium == Medium::Save && !row->writesCartridge;
    const bool camera = succeeded && saveRead && holdsCameraAlbum(worker.fileName);
    cameraSave = camera ? worker.fileName : QString();
    exportButton->setVisible(camera);
    scaleBox->setVisible(camera);
    showOrHide();
    // A build without the emulator core has nothing to show; it says so only
    // where a preview was asked for (kavo-cli --preview).
    if (succeeded && row != nullptr && row->isRomDump() && preview::bootPreviewBuiltIn())
        startPreview(worker.fileName);
}

void RunPictures::startPreview(const QString &romPath) {
    // A dump ending while the last preview still runs waits for it: the
    // emulator core takes a fraction of a second.
    if (previewThread)
        previewThread->wait();
    struct Result {
        QImage frame;
        bool showsGame = false;
        QString error;
    };
    auto result = std::make_shared<Result>();
    previewThread.reset(QThread::create([romPath, result] {
        QFile file(romPath);
        if (!file.open(QIODevice::ReadOnly)) {
            result->error = file.errorString();
            return;
        }
        const QByteArray rom = file.readAll();
        result->frame = preview::runBootPreview(rom, preview::kBootFrames, result->error);
        result->showsGame = preview::previewShowsGame(rom, result->frame);
    }));
    const int madeAfter = runNumber;
    connect(previewThread.get(), &QThread::finished, this, [this, result, madeAfter] {
        if (madeAfter != runNumber) {
            emit previewDone();
            return;
        }
        showPreview(result->frame, result->showsGame, result->error);
    });
    previewThread->start();
}

void RunPictures::showPreview(const QImage &image, bool showsGame, const QString &error) {
    frame = image;
    if (image.isNull()) {
        previewLabel->hide();
        log(tr("No boot preview: %1").arg(error));
    } else {
        previewLabel->setPixmap(QPixmap::fromImage(image));
        previewLabel->show();
        if (!showsGame)
            log(preview::noPictureText());
    }
    showOrHide();
    emit previewDone();
}

void RunPictures::exportPhotos() {
    const QString dir = folderDialog
                            ? folderDialog()
                            : QFileDialog::getExistingDirectory(this, tr("Export photos…"));
    if (dir.isEmpty())
        return;
    QStringList written;
    QString error;
    if (camera::exportAlbum(cameraSave, dir, scaleBox->currentData().toInt(), written, error))
        log(tr("%1 photo(s) written to %2").arg(written.size()).arg(dir));
    else
        log(tr("The photos could not be written: %1").arg(error));
}
