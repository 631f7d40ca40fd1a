// The boot preview of tiny ROMs that draw a known picture: the frame after
// three seconds of game time compared with that picture, and a ROM that
// draws nothing told apart.
#include "preview/boot_preview.h"
#include "preview/frame_check.h"
#include "test_roms.h"

#include <gtest/gtest.h>

namespace {

// Qt copies the bytes here, so the result stays valid after a temporary vector passed in is gone.
QByteArray bytes(const std::vector<uint8_t> &data) {
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()));
}

// Each flat frame gives no picture until one pixel differs, so the check has to go by differences
// within the frame and not by a particular blank colour.
TEST(FrameCheck, OneColourIsNoPicture) {
    QImage frame(160, 144, QImage::Format_RGB32);
    for (QRgb colour : {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0x9B, 0xBC, 0x0F)}) {
        frame.fill(colour);
        EXPECT_FALSE(preview::showsPicture(frame));
        // This is the last pixel of the last row, so a scan that stops short of either edge fails
        // here.
        frame.setPixel(159, 143, qRgb(1, 2, 3));
        EXPECT_TRUE(preview::showsPicture(frame));
    }
    EXPECT_FALSE(preview::showsPicture(QImage()));
}

#ifdef KAVO_BOOT_PREVIEW_BUILT

TEST(BootPreview, GbFrameShowsTheTilesTheProgramDrew) {
    QString error;
    // The two bytes are the bit planes of a tile row, low plane first: 0x55 is 01010101 and 0x33
    // is 00110011, so the pixels from the left are colours 0, 1, 2, 3 and then the same again.
    const QImage frame = preview::runBootPreview(bytes(testcart::buildGbPictureRom(0x55, 0x33)),
                                                 preview::kBootFrames, error);
    ASSERT_FALSE(frame.isNull()) << error.toStdString();
    ASSERT_EQ(frame.size(), QSize(160, 144));
    // Colours 0-3 from the left, repeating: four shades, lightest first.
    const QRgb shade[4] = {frame.pixel(0, 0), frame.pixel(1, 0), frame.pixel(2, 0),
                           frame.pixel(3, 0)};
    // Only the order of the two middle shades is checked; the exact values are fixed just for the
    // lightest and the darkest.
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(qGray(shade[i - 1]), qGray(shade[i])) << "shade " << i;
    EXPECT_EQ(shade[0], qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(shade[3], qRgb(0x00, 0x00, 0x00));
    for (int y = 0; y < 144; ++y) {
        for (int x = 0; x < 160; ++x) {
            // The first four pixels serve as the reference for the whole frame: pixel 5 of any row
            // must equal shade[1]. FAIL leaves the test, so one wrong pixel gives one message.
            if (frame.pixel(x, y) != shade[x % 4])
                FAIL() << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_TRUE(preview::previewShowsGame(bytes(testcart::buildGbPictureRom(0x55, 0x33)), frame));
}

TEST(BootPreview, GbaFrameShowsTheBitmapTheProgramWrote) {
    QString error;
    const QImage frame = preview::runBootPreview(bytes(testcart::buildGbaPictureRom(1)),
                                                 preview::kBootFrames, error);
    ASSERT_FALSE(frame.isNull()) << error.toStdString();
    ASSERT_EQ(frame.size(), QSize(240, 160));
    // The 38400 pixels outnumber the 32768 colours, so the sequence starts again at colour 0 at
    // pixel (128, 136).
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 240; ++x) {
            // Colour 0bbbbbgggggrrrrr; the core widens each part to 8 bits.
            const int colour = (y * 240 + x) & 0x7FFF;
            const QRgb pixel = frame.pixel(x, y);
            // Shifting by 3 compares just the five bits the program wrote, however the low three
            // are filled. Pixel (1, 1) has colour 241, which is red 17, green 7, blue 0. Blue
            // needs no mask because colour has only 15 bits.
            if (qRed(pixel) >> 3 != (colour & 31) || qGreen(pixel) >> 3 != ((colour >> 5) & 31) ||
                qBlue(pixel) >> 3 != (colour >> 10))
                FAIL() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel << ", colour "
                       << colour;
        }
    }
    EXPECT_TRUE(preview::previewShowsGame(bytes(testcart::buildGbaPictureRom(1)), frame));
}

// A game that hangs at once leaves the GB start-up's logo on screen: a
// picture, but none the game drew.
std::vector<uint8_t> hangsAtOnce() {
    std::vector<uint8_t> rom = testcart::buildGbPictureRom(0x55, 0x33);
    // The offset 0xFE is -2, counted from the next instruction at 0x152, so the jump lands on
    // itself. Both bytes lie behind the header, whose checksum therefore still holds.
    rom[0x150] = 0x18; // jr 0x0150
    rom[0x151] = 0xFE;
    return rom;
}

TEST(BootPreview, ProgramsThatDrawNothingShowNoPicture) {
    // Equal planes make every pixel colour 0 or every pixel colour 3, so the first two ROMs run
    // normally but show a flat frame.
    const std::vector<uint8_t> roms[] = {testcart::buildGbPictureRom(0x00, 0x00),
                                         testcart::buildGbPictureRom(0xFF, 0xFF),
                                         testcart::buildGbaPictureRom(0), hangsAtOnce()};
    for (const std::vector<uint8_t> &rom : roms) {
        QString error;
        const QImage frame = preview::runBootPreview(bytes(rom), preview::kBootFrames, error);
        // A frame must exist first; otherwise a failed run would pass as a program that draws
        // nothing.
        ASSERT_FALSE(frame.isNull()) << error.toStdString();
        EXPECT_FALSE(preview::previewShowsGame(bytes(rom), frame));
    }
    QString error;
    // The hanging ROM's frame does hold a picture, so its rejection above has to come from
    // comparing with the ROM's own start-up, not from a flat frame.
    EXPECT_TRUE(preview::showsPicture(
        preview::runBootPreview(bytes(hangsAtOnce()), preview::kBootFrames, error)));
}

TEST(BootPreview, ImageThatIsNoRomIsRefused) {
    QString error;
    // The size is that of the smallest GB ROM, so the refusal has to come from the content.
    EXPECT_TRUE(preview::runBootPreview(QByteArray(0x8000, '\0'), 10, error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(preview::runBootPreview(QByteArray(), 10, error).isNull());
}

#else

// The ROM is one that draws in a build with the core, so its content is no reason for the null
// frame.
TEST(BootPreview, BuildWithoutTheCoreSaysSo) {
    QString error;
    EXPECT_FALSE(preview::bootPreviewBuiltIn());
    EXPECT_TRUE(preview::runBootPreview(bytes(testcart::buildGbPictureRom(0x55, 0x33)), 10, error)
                    .isNull());
    EXPECT_FALSE(error.isEmpty());
}

#endif

} // namespace
