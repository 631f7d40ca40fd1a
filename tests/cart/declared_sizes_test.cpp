// What a header or the game list says of a cartridge's sizes, and the lines
// that hold a finished file against it.
#include "cart/declared_sizes.h"
#include "cart_builder.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace {

// One cartridge and what its header and the game list should yield. gba selects the inputs: the
// three codes for a GB header, or the game code for a GBA one; the inputs of the other kind are
// left at 0 or null.
struct SizesCase {
    const char *name;
    bool gba;
    uint8_t cartType; // GB
    uint8_t romCode;  // GB
    uint8_t ramCode;  // GB
    const char *code; // GBA game code
    // Source and size are read together: Header with 0 bytes is a definite "no save memory", while
    // Unknown with 0 bytes claims nothing.
    DeclaredSizes::Source romFrom;
    uint32_t romBytes;
    DeclaredSizes::Source saveFrom;
    uint32_t saveBytes;
};

constexpr auto kUnknown = DeclaredSizes::Unknown;
constexpr auto kHeader = DeclaredSizes::Header;
constexpr auto kList = DeclaredSizes::GameList;

// In the GB rows a ROM code n stands for 32 KB shifted left by n: code 2 gives 131072 and code 5
// gives 1 MB. RAM code 3 gives 32768. The MBC2 row has RAM code 0 and still expects 512 bytes,
// which come from the type.
const SizesCase kSizesCases[] = {
    {"gb mbc5 ram battery", false, 0x1B, 5, 3, nullptr, kHeader, 1u << 20, kHeader, 32768},
    {"gb rom only keeps no save", false, 0x00, 0, 0, nullptr, kHeader, 32768, kHeader, 0},
    {"gb mbc2 ram in the controller", false, 0x06, 1, 0, nullptr, kHeader, 65536, kHeader, 512},
    // A battery without declared RAM keeps a save elsewhere (an EEPROM).
    {"gb mbc7", false, 0x22, 2, 0, nullptr, kHeader, 131072, kUnknown, 0},
    // The type and the RAM code contradict each other: neither is claimed.
    {"gb ram type without size", false, 0x1A, 2, 0, nullptr, kHeader, 131072, kUnknown, 0},
    {"gb size on a type without ram", false, 0x19, 2, 3, nullptr, kHeader, 131072, kUnknown, 0},
    {"gb unlisted type", false, 0x04, 2, 0, nullptr, kHeader, 131072, kUnknown, 0},
    {"gb unlisted rom code", false, 0x1B, 0x20, 3, nullptr, kUnknown, 0, kHeader, 32768},
    // The list's ROM size is the dump checks' to compare.
    {"gba listed", true, 0, 0, 0, "FBME", kUnknown, 0, kList, 512},
    {"gba unlisted", true, 0, 0, 0, "KAVE", kUnknown, 0, kUnknown, 0},
};

TEST(DeclaredSizes, HeaderAndGameListSayWhatTheyKnowAndNoMore) {
    for (const SizesCase &c : kSizesCases) {
        // Names the row in a failure, since the EXPECT lines let the loop go on to further rows.
        SCOPED_TRACE(c.name);
        DeclaredSizes sizes;
        if (c.gba) {
            testcart::GbaCartBuild build;
            build.gameCode = c.code;
            build.romSize = 0x200;
            GbaHeaderInfo header;
            // Ends the whole test on failure, because the sizes below would be taken from a header
            // that was never decoded.
            ASSERT_TRUE(decodeGbaHeader(testcart::buildGbaRom(build).data(), header));
            sizes = declaredSizesOf(header);
        } else {
            testcart::GbCartBuild build;
            build.cartType = c.cartType;
            // The builder is given only the codes 0 to 8; the row with 0x20 is built with 0 and
            // gets its real code patched in afterwards.
            build.romSizeCode = c.romCode <= 8 ? c.romCode : 0;
            build.ramSizeCode = c.ramCode;
            std::vector<uint8_t> rom = testcart::buildGbRom(build);
            // 0x148 is the ROM size byte of a GB header. For codes up to 8 this should leave the
            // byte as built; for 0x20 the decoder still has to accept the header and leave the ROM
            // size unknown.
            rom[0x148] = c.romCode;
            GbHeaderInfo header;
            ASSERT_TRUE(decodeGbHeader(rom.data(), header));
            sizes = declaredSizesOf(header);
        }
        EXPECT_EQ(sizes.romFrom, c.romFrom);
        EXPECT_EQ(sizes.romBytes, c.romBytes);
        EXPECT_EQ(sizes.saveFrom, c.saveFrom);
        EXPECT_EQ(sizes.saveBytes, c.saveBytes);
    }
}

// Sets the ROM half only; the save half keeps its defaults, as romSizeLines() is asked about the
// ROM alone.
DeclaredSizes rom(DeclaredSizes::Source from, uint32_t bytes) {
    DeclaredSizes sizes;
    sizes.romFrom = from;
    sizes.romBytes = bytes;
    return sizes;
}

DeclaredSizes save(DeclaredSizes::Source from, uint32_t bytes) {
    DeclaredSizes sizes;
    sizes.saveFrom = from;
    sizes.saveBytes = bytes;
    return sizes;
}

// A line is expected only when a size is known and differs from the dump. 1 MB against 32 KB gives
// one, 1 MB against 1 MB none, and an unknown size has nothing to compare. The source decides the
// opening words: the header "says", Info "measured".
TEST(DeclaredSizes, DumpLineNamesBothSizesOnlyWhenTheyDiffer) {
    struct Case {
        DeclaredSizes declared;
        uint64_t dumped;
        QStringList lines;
    };
    const Case cases[] = {
        {rom(kHeader, 1u << 20), 32768, {"The header says 1 MB of ROM; the dump holds 32 KB."}},
        {rom(kHeader, 1u << 20), 1u << 20, {}},
        {rom(DeclaredSizes::Measured, 4u << 20),
         8u << 20,
         {"Info measured 4 MB of ROM; the dump holds 8 MB."}},
        {rom(kUnknown, 0), 32768, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(romSizeLines(c.declared, c.dumped), c.lines) << c.dumped;
}

TEST(DeclaredSizes, SaveLinesNameTheSizeAMissingMemoryAndABlankFile) {
    const QString blankFF =
        QStringLiteral("Warning: every byte of the save is 0xFF: no save memory "
                       "answered, it was never written, or the contacts are "
                       "dirty?");
    const QString noSave = QStringLiteral("The header says this cartridge has no save memory: the "
                                          "file holds what the bus returned.");
    // Must hold more than one byte value, or the blank-file warning would join the size line in
    // the rows that use it.
    std::vector<uint8_t> written = testcart::buildSaveImage(32768, 5);
    const std::vector<uint8_t> erased(512, 0xFF);
    // 8192 bytes, just what its row declares, so the blank warning has to appear without any size
    // line.
    const std::vector<uint8_t> zeros(8192, 0x00);
    struct Case {
        const char *name;
        DeclaredSizes declared;
        // A reference, so the rows share the images above instead of copying them; those have to
        // outlive the table.
        const std::vector<uint8_t> &image;
        QStringList lines;
    };
    // The lists are compared in order: for a header that declares no save memory, that line comes
    // first and the blank warning second. It also takes the place of a size line, so no row
    // expects "0 B".
    const Case cases[] = {
        {"header smaller",
         save(kHeader, 8192),
         written,
         {"The header says 8 KB of save memory; the file holds 32 KB."}},
        {"list smaller",
         save(kList, 512),
         written,
         {"The game list says 512 B of save memory; the file holds 32 KB."}},
        {"measured larger",
         save(DeclaredSizes::Measured, 65536),
         written,
         {"Info measured 64 KB of save memory; the file holds 32 KB."}},
        {"sizes agree", save(kHeader, 32768), written, {}},
        {"nothing known", save(kUnknown, 0), written, {}},
        {"no save memory, bus floats high", save(kHeader, 0), erased, {noSave, blankFF}},
        {"zeros of the right size",
         save(kHeader, 8192),
         zeros,
         {"Warning: every byte of the save is 0x00: no save memory answered, it was never "
          "written, or the contacts are dirty?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(saveReadLines(c.declared, c.image.data(), c.image.size()), c.lines);
    }
}

TEST(DeclaredSizes, SaveWriteLineOnlyForALongerFile) {
    // This message gives plain byte counts instead of the KB and MB of the read lines. The file's
    // size comes first and the written size second: 65536 against 32768 gives a line, equal sizes
    // give none.
    EXPECT_EQ(saveWriteLines(65536, 32768),
              QStringList{"The file has 65536 bytes; the first 32768 were written."});
    EXPECT_EQ(saveWriteLines(32768, 32768), QStringList{});
}

} // namespace
