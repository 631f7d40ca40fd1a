// The photo album of a GB camera cartridge, read from its save image.
//
// The camera keeps 30 photo slots of 0x1000 bytes from 0x2000 of its 128 KiB
// RAM; each slot starts with the photo as 16 x 14 tiles of 2-bit pixels. A
// table of one byte per slot says which album number the slot shows, or that
// the slot was deleted: deleting only marks the slot, the old picture stays.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace camera {

constexpr int kSaveSize = 0x20000;
constexpr int kSlotCount = 30;
constexpr int kPhotoWidth = 128;
constexpr int kPhotoHeight = 112;

struct Photo {
    int albumNumber; // 1-based, as the camera shows it
    int slot;        // 0-based slot in the save
    QImage image;    // kPhotoWidth x kPhotoHeight, four grey levels
};

// The album's photos in album order, deleted slots left out. False and a
// reason when the image is not a camera save.
bool decodeAlbum(const QByteArray &save, std::vector<Photo> &photos, QString &error);

// Each pixel as a square of factor x factor pixels, no smoothing.
QImage scaledPhoto(const QImage &photo, int factor);

// Writes the album of the save file savePath into dir as photo-NN.png (NN the
// place in the album, from 01), each scaled by factor; written lists the files. A file is
// replaced only once complete. False and a reason on any failure.
bool exportAlbum(const QString &savePath, const QString &dir, int factor, QStringList &written,
                 QString &error);

} // namespace camera
