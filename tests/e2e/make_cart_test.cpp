// kavo-make-cart writes exactly the images the tests build, so scripts (the
// demo, the README's pictures) show what the tests check; and a value out of
// range is refused rather than written as something else.
#include "cart_builder.h"
#include "test_roms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

struct MadeCart {
    int exitCode = -1;
    std::vector<uint8_t> written;
};

MadeCart makeCart(const QStringList &arguments, const QString &out) {
    QProcess process;
    process.start(KAVO_MAKE_CART_PATH, QStringList{arguments.first(), out} + arguments.mid(1));
    MadeCart run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.written = testcart::readFile(out.toStdString());
    return run;
}

std::vector<uint8_t> album(std::initializer_list<uint8_t> firstSlots) {
    std::vector<uint8_t> table(30, 0xFF);
    std::copy(firstSlots.begin(), firstSlots.end(), table.begin());
    return table;
}

struct WrittenCase {
    const char *name;
    QStringList arguments; // the kind, then options; OUT goes after the kind
    std::vector<uint8_t> expected;
};

TEST(MakeCart, WritesTheTestsOwnImages) {
    testcart::GbCartBuild gb;
    gb.cartType = 0x1B;
    gb.romSizeCode = 4;
    gb.ramSizeCode = 3;
    gb.title = "KAVO DEMO";
    testcart::GbaCartBuild gba;
    gba.title = "KAVO DEMO";
    gba.romSize = 1u << 20;
    const WrittenCase cases[] = {
        {"gb",
         {"gb", "--type", "0x1B", "--rom-code", "4", "--ram-code", "3", "--title", "KAVO DEMO"},
         testcart::buildGbRom(gb)},
        {"gba", {"gba", "--size", "1048576", "--title", "KAVO DEMO"}, testcart::buildGbaRom(gba)},
        {"save", {"save", "--size", "32768"}, testcart::buildSaveImage(32768)},
        {"gb-picture default", {"gb-picture"}, testcart::buildGbPictureRom(0x55, 0x33)},
        {"gb-picture MBC5",
         {"gb-picture", "--type", "0x1B", "--rom-code", "4", "--ram-code", "3"},
         testcart::buildGbPictureRom(0x55, 0x33, 0x1B, 4, 3)},
        {"gba-picture default", {"gba-picture"}, testcart::buildGbaPictureRom(1)},
        {"gba-picture step", {"gba-picture", "--step", "0x21"}, testcart::buildGbaPictureRom(0x21)},
        {"camera-save default",
         {"camera-save"},
         testcart::buildCameraSave(album({0, 1, 2, 3, 4, 5}))},
        {"camera-save two",
         {"camera-save", "--photos", "2"},
         testcart::buildCameraSave(album({0, 1}))},
        {"camera-save none",
         {"camera-save", "--photos", "0"},
         testcart::buildCameraSave(album({}))},
        {"camera-save full",
         {"camera-save", "--photos", "30"},
         testcart::buildCameraSave(
             album({0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}))},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const WrittenCase &c : cases) {
        SCOPED_TRACE(c.name);
        const MadeCart run = makeCart(c.arguments, dir.filePath("out.bin"));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.written, c.expected);
    }
}

// A value the image cannot hold, or an option the kind does not use, is a
// usage error and leaves no file behind.
TEST(MakeCart, RefusesValuesOutOfRange) {
    const QStringList refused[] = {
        {"camera-save", "--photos", "31"},  {"camera-save", "--photos", "-1"},
        {"gba-picture", "--step", "256"},   {"gba-picture", "--step", "one"},
        {"gba-picture", "--step"},          {"gba-picture", "--size", "65536"},
        {"gb-picture", "--title", "OTHER"}, {"camera-save", "--size", "131072"},
        {"picture", "--step", "1"},         {"gb", "--gbc", "yes"},
        {"gba", "--gbc", "only"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QStringList &arguments : refused) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const MadeCart run = makeCart(arguments, dir.filePath("refused.bin"));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.written.empty());
    }
}

// The colour flag a GBC cartridge carries, with the header checksum over
// it, summed here rather than by the builder the tool shares.
TEST(MakeCart, MakesGameBoyColorCartridges) {
    const struct {
        const char *mode;
        uint8_t flag;
    } modes[] = {{"compatible", 0x80}, {"only", 0xC0}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        const MadeCart run = makeCart({"gb", "--gbc", m.mode}, dir.filePath("colour.gbc"));
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.written.size(), 512u * 1024);
        EXPECT_EQ(run.written[0x143], m.flag);
        uint8_t sum = 0;
        for (size_t i = 0x134; i <= 0x14C; ++i)
            sum = static_cast<uint8_t>(sum - run.written[i] - 1);
        EXPECT_EQ(run.written[0x14D], sum);
        EXPECT_EQ(run.written[0x147], 0x1B); // the sample's other defaults stay
    }
}

// --help is an answer, not a usage error: on stdout, exit status 0, and no
// file named after it; every option is explained.
TEST(MakeCart, HelpExplainsEveryOption) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList asked[] = {{"--help"}, {"-h"}, {"gb", "--help"}};
    for (const QStringList &arguments : asked) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(KAVO_MAKE_CART_PATH, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QString help = QString::fromUtf8(process.readAllStandardOutput());
        for (const char *option : {"--type", "--rom-code", "--ram-code", "--title", "--gbc",
                                   "--size", "--code", "--step", "--photos"})
            EXPECT_TRUE(help.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(option))))
                << option;
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

} // namespace
