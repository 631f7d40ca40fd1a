// The camera album decoded from a save built here: photos in album order,
// deleted slots left out, every pixel where the camera put it.
#include "cart_builder.h"
#include "preview/camera_photos.h"
#include "test_roms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray bytes(const std::vector<uint8_t> &data) {
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()));
}

// Album numbers (less one) per slot: slot 5 first, slot 2 second, slot 9
// third; slot 0 deleted; the rest never used.
std::vector<uint8_t> albumTable() {
    // A slot left at 0xFF has no place in the album. The used slots are numbered out of slot
    // order, so a decoder that merely walks the slots would give 2, 5, 9 and fail.
    std::vector<uint8_t> table(30, 0xFF);
    table[2] = 1;
    table[5] = 0;
    table[9] = 2;
    return table;
}

// Indexed by album number less one; it has to be kept in step with albumTable.
const int kAlbumSlots[] = {5, 2, 9};

// The picture the save holds in slot, each pixel enlarged to factor x factor,
// as grey levels from white (colour 0) to black (colour 3).
void expectPhoto(const QImage &image, int slot, int factor) {
    // A failed ASSERT returns from this helper only, and the calling test goes on. The size check
    // also keeps the loops below from passing on an empty image.
    ASSERT_EQ(image.width(), 128 * factor);
    ASSERT_EQ(image.height(), 112 * factor);
    static const int kGrey[4] = {0xFF, 0xAA, 0x55, 0x00};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Integer division maps each enlarged block back to one camera pixel: at factor 4,
            // image pixel (7, 9) is checked against pixel (1, 2) of the save.
            const int grey = kGrey[testcart::cameraSavePixel(slot, x / factor, y / factor)];
            const QRgb pixel = image.pixel(x, y);
            if (pixel != qRgb(grey, grey, grey)) {
                FAIL() << "slot " << slot << " pixel (" << x << ", " << y << ") is " << std::hex
                       << pixel << ", expected grey " << grey;
            }
        }
    }
}

TEST(CameraAlbum, PhotosComeInAlbumOrderWithDeletedSlotsLeftOut) {
    std::vector<uint8_t> table = albumTable();
    // The list is used for both rounds without being cleared, so the count of 3 in the second
    // round also shows that decodeAlbum replaces old content.
    std::vector<camera::Photo> photos;
    QString error;
    // The first table may be damaged: its copy behind it gives the same album.
    for (bool damageFirst : {false, true}) {
        std::vector<uint8_t> save = testcart::buildCameraSave(table);
        // This is the first byte behind the 30 slot entries, at 0x11D0. The entries themselves
        // stay intact, so damage can only be noticed from the bytes that follow them.
        if (damageFirst)
            save[0x11B2 + 30] = 0;
        ASSERT_TRUE(camera::decodeAlbum(bytes(save), photos, error)) << error.toStdString();
        ASSERT_EQ(photos.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(photos[i].albumNumber, i + 1);
            EXPECT_EQ(photos[i].slot, kAlbumSlots[i]);
            expectPhoto(photos[i].image, kAlbumSlots[i], 1);
        }
    }
}

TEST(CameraAlbum, RefusesWhatIsNotACameraSave) {
    std::vector<camera::Photo> photos;
    QString error;
    std::vector<uint8_t> save = testcart::buildCameraSave(albumTable());
    save[0x11B2 + 30] = 0;
    // The copy starts at 0x11D7, 37 bytes after the first table. With the same byte spoilt in
    // both, no valid table is left to fall back on.
    save[0x11D7 + 30] = 0;
    EXPECT_FALSE(camera::decodeAlbum(bytes(save), photos, error));
    EXPECT_TRUE(error.contains("no camera album")) << error.toStdString();

    const std::vector<uint8_t> good = testcart::buildCameraSave(albumTable());
    // The accepted size is exactly 0x20000 bytes, tested one byte to either side. Even the
    // 0x8000-byte piece still holds both good tables, so only its length can rule it out.
    for (int size : {0x8000, 0x20000 - 1, 0x20000 + 1}) {
        std::vector<uint8_t> resized = good;
        resized.resize(static_cast<std::size_t>(size));
        EXPECT_FALSE(camera::decodeAlbum(bytes(resized), photos, error)) << size;
        EXPECT_TRUE(photos.empty());
    }
}

TEST(CameraAlbum, ExportWritesOnePngPerPhotoAtEachScale) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString savePath = dir.filePath("camera.sav");
    // Asserted so that a failed write is not mistaken for a failed export.
    ASSERT_TRUE(
        testcart::writeFile(savePath.toStdString(), testcart::buildCameraSave(albumTable())));
    for (int factor : {1, 2, 4}) {
        // Each scale gets a folder of its own, which exportAlbum has to create, so the listing
        // below cannot pick up files from another scale.
        const QString out = dir.filePath(QStringLiteral("x%1").arg(factor));
        QStringList written;
        QString error;
        ASSERT_TRUE(camera::exportAlbum(savePath, out, factor, written, error))
            << error.toStdString();
        ASSERT_EQ(written.size(), 3);
        // The listing is sorted by name and must match exactly, so a stray or temporary file left
        // in the folder fails the test.
        EXPECT_EQ(QDir(out).entryList(QDir::Files),
                  QStringList({"photo-01.png", "photo-02.png", "photo-03.png"}));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(written[i], QDir(out).filePath(QStringLiteral("photo-0%1.png").arg(i + 1)));
            // The photo is read back from disk; a file that cannot be decoded gives a null image,
            // which the size check in expectPhoto catches.
            const QImage image(written[i], "PNG");
            expectPhoto(image, kAlbumSlots[i], factor);
        }
    }
}

TEST(CameraAlbum, ExportOfABadSaveWritesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString savePath = dir.filePath("short.sav");
    ASSERT_TRUE(testcart::writeFile(savePath.toStdString(), std::vector<uint8_t>(0x8000, 0)));
    QStringList written;
    QString error;
    EXPECT_FALSE(camera::exportAlbum(savePath, dir.filePath("out"), 1, written, error));
    EXPECT_TRUE(written.isEmpty());
    // Not even the folder may appear, so exportAlbum must have accepted the save before it creates
    // anything.
    EXPECT_FALSE(QDir(dir.filePath("out")).exists());
    EXPECT_FALSE(
        camera::exportAlbum(dir.filePath("missing.sav"), dir.filePath("out"), 1, written, error));
}

} // namespace
