#include "preview/camera_photos.h"

#include "files/output_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace camera {

namespace {

constexpr int kFirstSlot = 0x2000;
constexpr int kSlotSize = 0x1000;
constexpr int kTilesAcross = kPhotoWidth / 8;
constexpr int kTileBytes = 16;

// The slot table and a copy of it, each followed by the text "Magic": the
// camera writes both, so a save whose first table was damaged still has the
// second.
constexpr int kSlotTables[] = {0x11B2, 0x11D7};
constexpr char kTableMark[] = "Magic";
constexpr int kTableMarkSize = 5;

// Table values 0x00-0x1D are album numbers less one; 0xFF marks a deleted or
// never used slot.
constexpr uint8_t kLastAlbumIndex = kSlotCount - 1;

// Colour 0 is the lightest, as on the console's screen with the camera's
// palette.
constexpr QRgb kGreys[4] = {qRgb(0xFF, 0xFF, 0xFF), qRgb(0xAA, 0xAA, 0xAA), qRgb(0x55, 0x55, 0x55),
                            qRgb(0x00, 0x00, 0x00)};

uint8_t byteAt(const QByteArray &data, int offset) {
    return static_cast<uint8_t>(data.at(offset));
}

int findSlotTable(const QByteArray &save) {
    for (int table : kSlotTables) {
        if (save.mid(table + kSlotCount, kTableMarkSize) == QByteArray(kTableMark))
            return table;
    }
    return -1;
}

// A GB tile row is two bytes, the low bit of every pixel first, the leftmost
// pixel in bit 7.
QImage decodePhoto(const QByteArray &save, int slotOffset) {
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_Indexed8);
    image.setColorTable(QVector<QRgb>(std::begin(kGreys), std::end(kGreys)));
    for (int y = 0; y < kPhotoHeight; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < kPhotoWidth; ++x) {
            const int tile = (y / 8) * kTilesAcross + x / 8;
            const int row = slotOffset + tile * kTileBytes + (y % 8) * 2;
            const int bit = 7 - x % 8;
            const int low = (byteAt(save, row) >> bit) & 1;
            const int high = (byteAt(save, row + 1) >> bit) & 1;
            line[x] = static_cast<uchar>(high << 1 | low);
        }
    }
    return image;
}

} // namespace

bool decodeAlbum(const QByteArray &save, std::vector<Photo> &photos, QString &error) {
    photos.clear();
    if (save.size() != kSaveSize) {
        error = QStringLiteral("a camera save holds %1 bytes, this file %2")
                    .arg(kSaveSize)
                    .arg(save.size());
        return false;
    }
    const int table = findSlotTable(save);
    if (table < 0) {
        error = QStringLiteral("the file holds no camera album (no slot table)");
        return false;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const uint8_t index = byteAt(save, table + slot);
        if (index > kLastAlbumIndex)
            continue;
        photos.push_back({index + 1, slot, decodePhoto(save, kFirstSlot + slot * kSlotSize)});
    }
    std::stable_sort(photos.begin(), photos.end(),
                     [](const Photo &a, const Photo &b) { return a.albumNumber < b.albumNumber; });
    return true;
}

QImage scaledPhoto(const QImage &photo, int factor) {
    if (factor <= 1)
        return photo;
    return photo.scaled(photo.width() * factor, photo.height() * factor, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

bool exportAlbum(const QString &savePath, const QString &dir, int factor, QStringList &written,
                 QString &error) {
    written.clear();
    // A FIFO would block and a device never end; a save is a plain file.
    const QFileInfo info(savePath);
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("cannot read %1: not a regular file").arg(savePath);
        return false;
    }
    QFile file(savePath);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(savePath, file.errorString());
        return false;
    }
    // One byte more than a save tells a larger file from a save.
    const QByteArray save = file.read(kSaveSize + 1);
    std::vector<Photo> photos;
    if (!decodeAlbum(save, photos, error))
        return false;
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create the folder %1").arg(dir);
        return false;
    }
    // Numbered by place in the album: a damaged table may give two slots one
    // album number, and neither photo may overwrite the other.
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const Photo &photo = photos[i];
        const QString path = QDir(dir).filePath(
            QStringLiteral("photo-%1.png").arg(static_cast<int>(i) + 1, 2, 10, QLatin1Char('0')));
        QByteArray png;
        QBuffer encoded(&png);
        if (!encoded.open(QIODevice::WriteOnly) ||
            !scaledPhoto(photo.image, factor).save(&encoded, "PNG")) {
            error = QStringLiteral("cannot make the picture for %1").arg(path);
            return false;
        }
        std::string reason;
        if (!files::writeWholeFile(QFile::encodeName(path).toStdString(), png.constData(),
                                   static_cast<size_t>(png.size()), reason)) {
            error = QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(reason.c_str()));
            return false;
        }
        written << path;
    }
    return true;
}

} // namespace camera
