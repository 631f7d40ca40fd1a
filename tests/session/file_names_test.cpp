/*
 * Checks the file names proposed from the last Info's findings and the extension added to a typed
 * path. Two helpers build a cartridge image, decode its header and set the kind; a table then
 * pairs such findings with the chosen system and the expected ROM and save names. A proposal is
 * empty when the findings hold no usable name or belong to the other system.
 */
#include "session/file_names.h"

#include "cart_builder.h"

#include <gtest/gtest.h>

namespace {

using testcart::buildGbaRom;
using testcart::buildGbRom;

InfoFindings gbInfo(const std::string &title, uint8_t cgbFlag) {
    testcart::GbCartSpec spec;
    spec.title = title;
    spec.cgbFlag = cgbFlag;
    const std::vector<uint8_t> rom = buildGbRom(spec);
    InfoFindings found;
    EXPECT_TRUE(decodeGbHeader(rom.data(), found.gb));
    found.kind = InfoFindings::GbCartridge;
    return found;
}

// A GBA header the game database does not list: the name comes from the
// header's own title and code.
InfoFindings gbaInfo(const std::string &title, const std::string &code) {
    testcart::GbaCartSpec spec;
    spec.title = title;
    spec.gameCode = code;
    spec.romSize = 0x10000;
    const std::vector<uint8_t> rom = buildGbaRom(spec);
    InfoFindings found;
    // The empty database makes the lookup miss whatever the code, so even BPEE yields the header's
    // own title.
    EXPECT_TRUE(decodeGbaHeader(rom.data(), found.gba, GameDatabase{}));
    found.kind = InfoFindings::GbaWithoutDetail;
    return found;
}

struct NameCase {
    const char *name;
    InfoFindings info;
    bool gba;
    const char *rom;  // proposed ROM name, "" for none
    const char *save; // proposed save name
};

TEST(FileNames, ProposedFromTheLastInfo) {
    // Starts as an unlisted header and is turned into a listed one by hand, so the case does not
    // depend on what the real database holds.
    InfoFindings listed = gbaInfo("POKEMON EMER", "BPEE");
    listed.kind = InfoFindings::GbaCartridge;
    listed.gba.title = QStringLiteral("Pokémon Emerald (Europe)");
    // A run of characters unfit for a file name becomes one underscore, as between B and C in the
    // odd characters case, and runs at either end vanish. The accented letter stays, and a code of
    // control characters is dropped together with its hyphen.
    const NameCase cases[] = {
        {"gb", gbInfo("TETRIS", 0x00), false, "TETRIS.gb", "TETRIS.sav"},
        {"gbc only", gbInfo("POKEMON CRYSTAL", 0xC0), false, "POKEMON_CRYSTAL.gbc",
         "POKEMON_CRYSTAL.sav"},
        {"gbc compatible", gbInfo("ZELDA", 0x80), false, "ZELDA.gbc", "ZELDA.sav"},
        {"odd characters", gbInfo("../A*B?<C>|\\:", 0x00), false, "A_B_C.gb", "A_B_C.sav"},
        {"nothing usable", gbInfo("?*/", 0x00), false, "", ""},
        {"gba header", gbaInfo("KAVO TEST", "KAVE"), true, "KAVO_TEST-KAVE.gba",
         "KAVO_TEST-KAVE.sav"},
        {"gba listed", listed, true, "Pokémon_Emerald_Europe-BPEE.gba",
         "Pokémon_Emerald_Europe-BPEE.sav"},
        {"gba without code", gbaInfo("KAVO TEST", "\x01\x02"), true, "KAVO_TEST.gba",
         "KAVO_TEST.sav"},
        {"no info yet", InfoFindings{}, false, "", ""},
        {"no info yet gba", InfoFindings{}, true, "", ""},
        // Another system chosen since: another cartridge's name would mislead.
        {"gb info, gba chosen", gbInfo("TETRIS", 0x00), true, "", ""},
        {"gba info, gb chosen", gbaInfo("KAVO TEST", "KAVE"), false, "", ""},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(proposedFileName(c.info, c.gba, FileKind::Rom), QString::fromUtf8(c.rom));
        EXPECT_EQ(proposedFileName(c.info, c.gba, FileKind::Save), QString::fromUtf8(c.save));
    }
}

TEST(FileNames, LongTitlesAreCut) {
    InfoFindings found = gbaInfo("X", "ABCD");
    // Set past the decoder, because a header has room for only 12 title characters. The cut at 64
    // applies to the title; code and extension follow in full.
    found.gba.headerTitle = QString(100, QLatin1Char('A'));
    EXPECT_EQ(proposedFileName(found, true, FileKind::Rom), QString(64, 'A') + "-ABCD.gba");
}

TEST(FileNames, ExtensionAddedOnlyWhenNoneTyped) {
    const struct {
        const char *typed;
        const char *result;
    } cases[] = {
        {"/d/game", "/d/game.gb"},       {"/d/game.", "/d/game.gb"},
        {"/d/game.bin", "/d/game.bin"},  {"/d/v1.2/game", "/d/v1.2/game.gb"},
        {"/d/.hidden", "/d/.hidden.gb"}, {"", ""},
    };
    // Only the last path component counts: the dot in v1.2 is no extension, nor is the leading dot
    // of .hidden. A bare trailing dot is completed to .gb, and an empty path stays empty.
    for (const auto &c : cases)
        EXPECT_EQ(withDefaultExtension(QString::fromUtf8(c.typed), QStringLiteral(".gb")),
                  QString::fromUtf8(c.result))
            << c.typed;
}

} // namespace
