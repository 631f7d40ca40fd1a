// kavo-cli's picture commands end to end: a camera cartridge on the emulated
// board dumped, backed up and restored byte for byte, its photos exported,
// and the boot preview written after a dump and on its own.
#include "board_mount.h"
#include "cart_builder.h"
#include "cli_process.h"
#include "full_disk.h"
#include "preview/boot_preview.h"
#include "preview/camera_photos.h"
#include "test_roms.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <zlib.h>

namespace {

using testsupport::CliResult;
using testsupport::describe;

// Commands that work on plain files leave drives empty; those that need the emulated board pass
// BoardMount's drivesEntry(), which is how the child process finds it.
CliResult runCli(const QStringList &arguments, const std::string &drives = "") {
    return testsupport::runCliProcess(KAVO_CLI_PATH, arguments, drives);
}

// The QByteArray constructor makes a deep copy, so the result stays valid after the vector is
// gone. The size must fit an int; the largest image here is the 128 KiB save.
QByteArray bytes(const std::vector<uint8_t> &data) {
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()));
}

// Must match the command's wording exactly. One test expects this line to be absent, and would
// still pass if the wording drifted; the blank-ROM test, which expects it to be present, is what
// would notice.
const char kNoPicture[] = "The dump did not show a picture: it may not boot.";

// gtest builds a new fixture for each test, so every test has its own empty folder, removed with
// the fixture. That is why names such as dump.gb and boot.png can be reused between tests.
class PictureCli : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to paths under
    // a folder that was not created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Only joins the names: nothing is created or checked, so a path into a folder that does not
    // exist can be asked for too.
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// Builds the 30-slot table with two slots in use: first gets byte 0 (photo 1), second gets byte 1
// (photo 2), and the rest stay 0xFF, deleted. Both arguments must lie in 0-29 and differ, or photo
// 1 would be overwritten.
std::vector<uint8_t> albumTable(int first, int second) {
    std::vector<uint8_t> table(30, 0xFF);
    table[first] = 0;
    table[second] = 1;
    return table;
}

// A camera cartridge (type 0xFC, 1 MiB ROM, 128 KiB RAM) whose program draws
// stripes, with an album of two photos.
TEST_F(PictureCli, CameraCartridgeDumpsBacksUpRestoresAndExportsItsPhotos) {
    const std::vector<uint8_t> rom = testcart::buildGbPictureRom(0x55, 0x33, 0xFC, 0x05, 0x04);
    // Slot 7 holds photo 1 and slot 3 holds photo 2, so album order is the reverse of slot order.
    // An export that walked the slots from 0 up would swap the pictures and fail the comparison
    // below.
    const std::vector<uint8_t> save = testcart::buildCameraSave(albumTable(7, 3));
    const std::string romPath = path("camera.gb").toStdString();
    const std::string boardSave = path("board.sav").toStdString();
    ASSERT_TRUE(testcart::writeFile(romPath, rom));
    ASSERT_TRUE(testcart::writeFile(boardSave, save));
    // The ROM and save files have to exist before the board starts with their paths. The board
    // then stays mounted to the end of the test, so the later restore and read-back act on the
    // same cartridge.
    testcart::BoardMount board({"--gb", romPath, "--save", boardSave});
    const std::string drives = board.drivesEntry();

    // With --auto and no system, mapper or size given, the command has to work these out from the
    // cartridge itself.
    CliResult dump = runCli({"dump-rom", path("dump.gb"), "--auto"}, drives);
    ASSERT_EQ(dump.exitCode, 0) << describe(dump);
    EXPECT_EQ(testcart::readFile(path("dump.gb").toStdString()), rom);

    CliResult backup = runCli({"read-save", path("backup.sav"), "--auto"}, drives);
    ASSERT_EQ(backup.exitCode, 0) << describe(backup);
    EXPECT_EQ(testcart::readFile(path("backup.sav").toStdString()), save);

    // Reads the backup just taken, not the board, so no drives are passed. Scale 2 turns a 128 x
    // 112 photo into 256 x 224.
    CliResult photos =
        runCli({"camera-photos", path("backup.sav"), path("photos"), "--scale", "2"});
    ASSERT_EQ(photos.exitCode, 0) << describe(photos);
    // The whole of stdout is compared, so the paths must come in album order, numbered from 1,
    // with no other line between them.
    EXPECT_EQ(photos.out, path("photos/photo-01.png") + "\n" + path("photos/photo-02.png") +
                              "\n2 photo(s) written.\n");
    std::vector<camera::Photo> album;
    QString error;
    ASSERT_TRUE(camera::decodeAlbum(bytes(save), album, error));
    for (int i = 0; i < 2; ++i) {
        const QImage written(path(QStringLiteral("photos/photo-0%1.png").arg(i + 1)), "PNG");
        // QImage's comparison also takes the pixel format into account, and a PNG may load in
        // another format than the one it was saved from. Converting both sides leaves only the
        // size and pixels to differ.
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
                  camera::scaledPhoto(album[i].image, 2).convertToFormat(QImage::Format_RGB32))
            << "photo " << i + 1;
    }

    // Every slot's picture is the same in both saves; only the table differs, in slots 0, 3, 7 and
    // 29. With the table's copy that makes 8 changed bytes in 128 KiB, so a restore that wrote
    // nothing, or skipped one table, shows up in the comparison.
    const std::vector<uint8_t> other = testcart::buildCameraSave(albumTable(0, 29));
    ASSERT_TRUE(testcart::writeFile(path("other.sav").toStdString(), other));
    CliResult restore = runCli({"write-save", path("other.sav"), "--auto", "--verify"}, drives);
    ASSERT_EQ(restore.exitCode, 0) << describe(restore);
    // A separate run reads the cartridge back, so the result does not rest on what --verify
    // reported.
    CliResult again = runCli({"read-save", path("again.sav"), "--auto"}, drives);
    ASSERT_EQ(again.exitCode, 0) << describe(again);
    EXPECT_EQ(testcart::readFile(path("again.sav").toStdString()), other);
}

TEST_F(PictureCli, DumpWritesItsBootPreview) {
    // Size code 0x01 gives 32 KiB << 1 = 64 KiB; the RAM code keeps its default of 0.
    const std::vector<uint8_t> rom = testcart::buildGbPictureRom(0x55, 0x33, 0x19, 0x01);
    const std::string romPath = path("stripes.gb").toStdString();
    ASSERT_TRUE(testcart::writeFile(romPath, rom));
    testcart::BoardMount board({"--gb", romPath});
    CliResult dump = runCli({"dump-rom", path("dump.gb"), "--auto", "--preview", path("boot.png")},
                            board.drivesEntry());
    // Checked ahead of the exit status because it must hold with and without the emulator core,
    // while the status differs between the two builds.
    EXPECT_EQ(testcart::readFile(path("dump.gb").toStdString()), rom);
    EXPECT_FALSE(dump.out.contains(kNoPicture)) << describe(dump);
    // This returns instead of skipping, unlike the tests below, because a build without the
    // preview has its own behaviour to check.
    if (!preview::bootPreviewBuiltIn()) {
        // Without the emulator core the dump is kept and says why there is
        // no picture; the picture asked for is missing, so the command fails.
        EXPECT_EQ(dump.exitCode, 1) << describe(dump);
        EXPECT_TRUE(dump.out.contains("Boot preview: this build has no boot preview"))
            << describe(dump);
        EXPECT_FALSE(QFile::exists(path("boot.png")));
        return;
    }
    ASSERT_EQ(dump.exitCode, 0) << describe(dump);
    EXPECT_TRUE(dump.out.contains("Boot preview: " + path("boot.png"))) << describe(dump);
    QString error;
    // The expected picture comes from the same ROM and the same frame count, run in this process.
    // The comparison therefore needs the emulation to give the same frame on each run, and
    // runBootPreview to return RGB32.
    const QImage expected = preview::runBootPreview(bytes(rom), preview::kBootFrames, error);
    EXPECT_EQ(QImage(path("boot.png"), "PNG").convertToFormat(QImage::Format_RGB32), expected);
}

// The preview never fails the dump: a ROM that draws nothing is reported, and
// the dump and the picture are kept.
TEST_F(PictureCli, DumpThatShowsNoPictureIsReportedNotFailed) {
    if (!preview::bootPreviewBuiltIn())
        GTEST_SKIP() << "built without the boot preview (KAVO_BOOT_PREVIEW=OFF)";
    // Both bit planes are 0, so every pixel has colour 0 and the screen is one even shade although
    // the display is on.
    const std::vector<uint8_t> rom = testcart::buildGbPictureRom(0x00, 0x00, 0x19, 0x01);
    const std::string romPath = path("blank.gb").toStdString();
    ASSERT_TRUE(testcart::writeFile(romPath, rom));
    testcart::BoardMount board({"--gb", romPath});
    CliResult dump = runCli({"dump-rom", path("dump.gb"), "--auto", "--preview", path("boot.png")},
                            board.drivesEntry());
    ASSERT_EQ(dump.exitCode, 0) << describe(dump);
    EXPECT_EQ(testcart::readFile(path("dump.gb").toStdString()), rom);
    EXPECT_TRUE(dump.out.contains(kNoPicture)) << describe(dump);
    // The dump's own result is printed first and the remark about the picture after it.
    EXPECT_LT(dump.out.indexOf(">Success!"), dump.out.indexOf(kNoPicture)) << describe(dump);
    EXPECT_TRUE(QFile::exists(path("boot.png")));
}

TEST_F(PictureCli, StandalonePreviewWritesTheFrameOrSaysWhyNot) {
    if (!preview::bootPreviewBuiltIn())
        GTEST_SKIP() << "built without the boot preview (KAVO_BOOT_PREVIEW=OFF)";
    // Step 1 draws a gradient, so the frame is not blank and the exact match on stdout below
    // leaves no room for the no-picture line.
    ASSERT_TRUE(
        testcart::writeFile(path("gba.gba").toStdString(), testcart::buildGbaPictureRom(1)));
    CliResult good = runCli({"preview", path("gba.gba"), path("gba.png")});
    ASSERT_EQ(good.exitCode, 0) << describe(good);
    EXPECT_EQ(good.out, "Boot preview: " + path("gba.png") + "\n");
    EXPECT_EQ(QImage(path("gba.png"), "PNG").size(), QSize(240, 160));

    // 32 KiB is a plausible ROM size, but the header is zero like the rest.
    ASSERT_TRUE(
        testcart::writeFile(path("zeros.bin").toStdString(), std::vector<uint8_t>(0x8000, 0)));
    CliResult bad = runCli({"preview", path("zeros.bin"), path("zeros.png")});
    EXPECT_EQ(bad.exitCode, 1) << describe(bad);
    // The reason goes to stdout behind the same prefix as a success, so the exit status and the
    // missing file are what tell the two apart.
    EXPECT_TRUE(bad.out.startsWith("Boot preview: ")) << describe(bad);
    EXPECT_FALSE(QFile::exists(path("zeros.png")));
}

// check --preview on a file: the picture is written whether or not the list
// knows the dump (homebrew is what the preview is for), and the exit status
// still says whether the dump is known good.
TEST_F(PictureCli, CheckWritesThePreviewOfKnownAndUnknownDumps) {
    if (!preview::bootPreviewBuiltIn())
        GTEST_SKIP() << "built without the boot preview (KAVO_BOOT_PREVIEW=OFF)";
    const std::vector<uint8_t> rom = testcart::buildGbPictureRom(0x55, 0x33, 0x19, 0x01);
    ASSERT_TRUE(testcart::writeFile(path("stripes.gb").toStdString(), rom));
    QString error;
    const QImage expected = preview::runBootPreview(bytes(rom), preview::kBootFrames, error);
    // Two null images compare equal, so without this check a preview that failed on both sides
    // would pass.
    ASSERT_FALSE(expected.isNull()) << error.toStdString();

    // No --list is given here, so the ROM built by the test is looked up in the command's default
    // list.
    CliResult unknown = runCli({"check", path("stripes.gb"), "--preview", path("unknown.png")});
    EXPECT_EQ(unknown.exitCode, 1) << describe(unknown);
    EXPECT_TRUE(unknown.out.contains("Not in the known-good list")) << describe(unknown);
    EXPECT_TRUE(unknown.out.contains("Boot preview: " + path("unknown.png"))) << describe(unknown);
    EXPECT_EQ(QImage(path("unknown.png"), "PNG").convertToFormat(QImage::Format_RGB32), expected);

    const QByteArray image = bytes(rom);
    QFile list(path("list.tsv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("system\tcode\tsize\tcrc32\tsha1\ttitle\n");
    // Each arg call fills the lowest marker left: size 65536, then the CRC, then the SHA-1. The
    // code column stays empty, hence the two tabs. The CRC is padded to 8 upper-case hex digits,
    // so 0x1A2B would read 00001A2B.
    list.write(QStringLiteral("gb\t\t%1\t%2\t%3\tStripes (World)\n")
                   .arg(image.size())
                   .arg(QString("%1")
                            .arg(static_cast<uint32_t>(
                                     crc32_z(crc32_z(0, nullptr, 0), rom.data(), rom.size())),
                                 8, 16, QChar('0'))
                            .toUpper())
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(image, QCryptographicHash::Sha1).toHex()))
                   .toUtf8());
    // Closing flushes the buffered rows to disk; the child process could otherwise read an empty
    // or partial list.
    list.close();
    CliResult known = runCli(
        {"check", path("stripes.gb"), "--list", path("list.tsv"), "--preview", path("known.png")});
    EXPECT_EQ(known.exitCode, 0) << describe(known);
    EXPECT_TRUE(known.out.contains("Known good dump: Stripes (World)")) << describe(known);
    EXPECT_EQ(QImage(path("known.png"), "PNG").convertToFormat(QImage::Format_RGB32), expected);

    // A known-good dump whose picture cannot be written still fails: the user
    // asked for the picture.
    CliResult unwritable = runCli({"check", path("stripes.gb"), "--list", path("list.tsv"),
                                   "--preview", path("missing-dir/p.png")});
    EXPECT_EQ(unwritable.exitCode, 1) << describe(unwritable);
    EXPECT_TRUE(unwritable.out.contains("Boot preview: cannot write")) << describe(unwritable);
}

// Pictures asked for on a disk with no room left: each older picture stays
// byte for byte, and the command fails with the system's reason, an extra
// such as dump-rom's --preview too.
TEST_F(PictureCli, PicturesOntoAFullDiskFailAndKeepTheOlderOnes) {
    testsupport::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString noSpace = QString::fromStdString(testsupport::noSpaceReason());
    // Slot i holds album number i, so all 30 photos are in use and the export has plenty to write.
    std::vector<uint8_t> everySlot(30);
    for (int i = 0; i < 30; ++i)
        everySlot[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(testcart::writeFile(path("camera.sav").toStdString(),
                                    testcart::buildCameraSave(everySlot)));
    const std::vector<uint8_t> rom = testcart::buildGbPictureRom(0x55, 0x33, 0x19, 0x01);
    ASSERT_TRUE(testcart::writeFile(path("stripes.gb").toStdString(), rom));
    const QDir full(QString::fromStdString(disk.dir()));
    // Folders and older files must be in place before fill() takes the remaining room.
    ASSERT_TRUE(full.mkpath("photos"));
    // The older files are arbitrary bytes, not PNGs, of different sizes and seeds, so any rewrite
    // would show.
    const std::vector<uint8_t> olderPhoto = testcart::buildSaveImage(600, 1);
    const std::vector<uint8_t> olderPreview = testcart::buildSaveImage(700, 2);
    ASSERT_TRUE(testcart::writeFile(disk.path("photos/photo-01.png"), olderPhoto));
    ASSERT_TRUE(testcart::writeFile(disk.path("boot.png"), olderPreview));
    ASSERT_TRUE(disk.fill());

    const CliResult photos = runCli({"camera-photos", path("camera.sav"), full.filePath("photos")});
    EXPECT_EQ(photos.exitCode, 1) << describe(photos);
    EXPECT_TRUE(photos.err.contains(full.filePath("photos/photo-01.png") + ": " + noSpace))
        << describe(photos);
    EXPECT_EQ(testcart::readFile(disk.path("photos/photo-01.png")), olderPhoto);
    // Hidden files are listed too, so that a leftover temporary file would be seen as well as a
    // partly written second photo.
    EXPECT_EQ(QDir(full.filePath("photos")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"photo-01.png"});

    // A return, not a skip: the photo half above has already been checked and its result should
    // count.
    if (!preview::bootPreviewBuiltIn())
        return;
    const CliResult standalone = runCli({"preview", path("stripes.gb"), full.filePath("boot.png")});
    EXPECT_EQ(standalone.exitCode, 1) << describe(standalone);
    EXPECT_TRUE(standalone.out.contains(full.filePath("boot.png") + ": " + noSpace))
        << describe(standalone);

    testcart::BoardMount board({"--gb", path("stripes.gb").toStdString()});
    // The dump goes to the fixture's folder, which has room; only the picture goes to the full
    // disk. That separates the dump's outcome from the picture's.
    const CliResult dump =
        runCli({"dump-rom", path("dump.gb"), "--auto", "--preview", full.filePath("boot.png")},
               board.drivesEntry());
    EXPECT_EQ(dump.exitCode, 1) << describe(dump);
    EXPECT_EQ(testcart::readFile(path("dump.gb").toStdString()), rom) << "the dump is kept";
    EXPECT_TRUE(dump.out.contains(full.filePath("boot.png") + ": " + noSpace)) << describe(dump);
    // Checked after both commands have tried to replace the file, so it covers the standalone
    // preview as well as the dump's.
    EXPECT_EQ(testcart::readFile(disk.path("boot.png")), olderPreview);
    // The photos folder is missing from the list because the filter takes files only.
    EXPECT_EQ(full.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({".filler", "boot.png"}));
}

TEST_F(PictureCli, CameraPhotosRefusesWhatIsNotACameraSave) {
    // 0x8000 is 32768 bytes, a quarter of the 131072 a camera save holds.
    ASSERT_TRUE(
        testcart::writeFile(path("game.sav").toStdString(), testcart::buildSaveImage(0x8000)));
    CliResult result = runCli({"camera-photos", path("game.sav"), path("photos")});
    EXPECT_EQ(result.exitCode, 1) << describe(result);
    EXPECT_TRUE(result.err.startsWith("kavo-cli: a camera save holds 131072 bytes"))
        << describe(result);
    // The save has to be checked before the output folder is made, or a refused run would leave an
    // empty folder behind.
    EXPECT_FALSE(QDir(path("photos")).exists());
}

// Needs no fixture: the names in the table are not created, since bad arguments must be reported
// before any file or board is touched.
TEST(PictureCliUsage, MisusedArgumentsAreUsageErrors) {
    const struct {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{"camera-photos", "a.sav"}, "camera-photos takes exactly a SAVE file and a DIR"},
        {{"camera-photos", "a.sav", "out", "--scale", "3"}, "--scale: '3' is not offered"},
        {{"read-save", "a.sav", "--scale", "2"}, "--scale applies to camera-photos only"},
        {{"read-save", "a.sav", "--preview", "p.png"},
         "--preview applies to dump-rom and check only"},
        {{"check", "a.gb", "b.gb", "--preview", "p.png"}, "check --preview takes exactly one FILE"},
        {{"check", "a.gb", "--preview", ""}, "--preview: FILE must not be empty"},
        {{"preview", "a.gb"}, "preview takes exactly a ROM file and a PNG file"},
        {{"preview", "a.gb", "p.png", "--auto"}, "preview works on files and takes no board"},
    };
    for (const auto &c : cases) {
        const CliResult result = runCli(c.arguments);
        // Status 2 marks a usage error, apart from the 1 that a run which started and failed
        // returns.
        EXPECT_EQ(result.exitCode, 2) << describe(result);
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("kavo-cli: ") + c.message))
            << describe(result);
    }
}

} // namespace
