/*
 * Checks how a GBA cartridge header is decoded and matched to a table of known games. Each test
 * builds an image, sometimes overwrites bytes of its title, code or logo, and decodes it against a
 * small table made here, a one-record table or the built-in one. A wrong logo makes the decode
 * fail. With the logo intact it succeeds, and a code that matches no record merely leaves the
 * record's fields empty or zero.
 */
#include "cart/gba_header.h"
#include "cart/header_logos.h"
#include "cart_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// decodeGbaHeader gets a bare pointer without a length, so each image is brought to one fixed size
// of 8192 bytes.
std::vector<uint8_t> gbaRom(const std::string &gameCode) {
    testcart::GbaCartBuild shape;
    shape.gameCode = gameCode;
    std::vector<uint8_t> rom = testcart::buildGbaRom(shape);
    rom.resize(8192);
    return rom;
}

// The record starts zeroed and each copy stops one byte short of its field, so the text stays
// zero-terminated even when it is cut. Year and publisher are the same for every record, so only
// the other fields can tell two records apart.
GameRecord record(const char *title, const char *serial, const char *romSize,
                  const char *saveType) {
    GameRecord r{};
    std::strncpy(r.title, title, sizeof r.title - 1);
    std::strncpy(r.year, "2003?", sizeof r.year - 1);
    std::strncpy(r.publisher, "Kavo Soft", sizeof r.publisher - 1);
    std::strncpy(r.serial, serial, sizeof r.serial - 1);
    std::strncpy(r.romSize, romSize, sizeof r.romSize - 1);
    std::strncpy(r.saveType, saveType, sizeof r.saveType - 1);
    return r;
}

// A small table with the shapes that matter: two serials in one record, a
// game code that occurs in two records, a bare product number.
const GameRecord kRecords[] = {
    record("Two Pack (Euro, USA)", "AGB-BQJE-USA, AGB-BQJP", "16777216", ""),
    record("Wars (Euro)", "AGB-AWRP-EUR", "8388608", "gba_flash"),
    record("Wars (Euro) (Rev 1)", "AGB-AWRP-EUR", "16777216", "gba_sram"),
    record("Puzzle (Euro)", "AGB-BMZP", "33554432", "gba_eeprom_64k"),
};
const GameDatabase kSmallTable{kRecords, std::size(kRecords)};

// EXPECT is used because gtest's ASSERT macros need a function that returns void. A failed decode
// is therefore reported, and the caller still gets the info.
GbaHeaderInfo lookUp(const std::string &gameCode, const GameDatabase &table = kSmallTable) {
    GbaHeaderInfo info;
    EXPECT_TRUE(decodeGbaHeader(gbaRom(gameCode).data(), info, table));
    return info;
}

TEST(GbaHeader, LogoIsTheOneTheBuilderWrites) {
    // The sizes must agree before the memcmp, which would otherwise read past the end of a shorter
    // array.
    ASSERT_EQ(sizeof kGbaLogo, testcart::kGbaLogo.size());
    EXPECT_EQ(0, std::memcmp(kGbaLogo, testcart::kGbaLogo.data(), sizeof kGbaLogo));
}

TEST(GbaHeader, CodeFoundThroughTheSecondSerial) {
    // BQJP stands after the comma in "AGB-BQJE-USA, AGB-BQJP", so comparing the whole field or
    // only its start would miss it.
    const GbaHeaderInfo info = lookUp("BQJP");
    EXPECT_EQ(info.title, QStringLiteral("Two Pack (Euro, USA)"));
    EXPECT_EQ(info.year, QStringLiteral("2003?"));
    EXPECT_EQ(info.publisher, QStringLiteral("Kavo Soft"));
    EXPECT_EQ(info.serial, QStringLiteral("AGB-BQJE-USA, AGB-BQJP"));
    EXPECT_EQ(info.romSize, 16777216u);
    EXPECT_EQ(info.ramSize, 0u); // no save memory
    EXPECT_EQ(info.ramType, 0);
}

TEST(GbaHeader, FirstOfTwoMatchingRecordsWins) {
    // Both AWRP records would fit. The second would give 16777216 bytes of ROM and, for gba_sram,
    // 32768 bytes of type 0, so the sizes show which one was taken.
    const GbaHeaderInfo info = lookUp("AWRP");
    EXPECT_EQ(info.title, QStringLiteral("Wars (Euro)"));
    EXPECT_EQ(info.romSize, 8388608u);
    EXPECT_EQ(info.ramSize, 65536u);
    EXPECT_EQ(info.ramType, 1);
}

// Covers only what comes from a table record; gameCode and headerTitle come from the cartridge and
// may be filled. Type 0 also stands for SRAM, so it is the zero ramSize that says there is no save
// memory.
void expectNoRecord(const GbaHeaderInfo &info) {
    EXPECT_TRUE(info.title.isEmpty());
    EXPECT_TRUE(info.year.isEmpty());
    EXPECT_TRUE(info.publisher.isEmpty());
    EXPECT_TRUE(info.serial.isEmpty());
    EXPECT_EQ(info.romSize, 0u);
    EXPECT_EQ(info.ramSize, 0u);
    EXPECT_EQ(info.ramType, 0);
}

TEST(GbaHeader, CodesNoSerialContainsMatchNothing) {
    // "awrp" and "Bqjp" differ from listed codes by case alone, so the match must be
    // case-sensitive.
    for (const char *code : {"awrp", "Bqjp", "ZZZZ"}) {
        SCOPED_TRACE(code);
        expectNoRecord(lookUp(code));
    }
}

// An empty code is contained in every serial; it must not report record 0,
// a game that is not in the slot.
TEST(GbaHeader, EmptyGameCodeMatchesNoRecord) {
    std::vector<uint8_t> rom = gbaRom("BQJP");
    std::memset(&rom[0xAC], 0, 4);
    for (const GameDatabase &table : {kSmallTable, builtinGameDatabase()}) {
        GbaHeaderInfo info;
        info.ramSize = 99; // stale values are cleared
        info.ramType = GbaSaveEeprom;
        EXPECT_TRUE(decodeGbaHeader(rom.data(), info, table));
        expectNoRecord(info);
    }
}

// The cartridge's own code and title are kept whether or not the table lists
// the game; a control byte there never reaches a log line as itself.
TEST(GbaHeader, HeaderCodeAndTitleAreKeptListedOrNot) {
    for (const char *code : {"AWRP", "ZZZZ"}) {
        SCOPED_TRACE(code);
        std::vector<uint8_t> rom = gbaRom(code);
        std::memset(rom.data() + 0xA0, 0, 12);
        // The line feed and 0x7F each become '?', and the two zero bytes left of the 12-byte field
        // do not show up in the title.
        std::memcpy(rom.data() + 0xA0, "WARS\nADV\x7F!", 10);
        GbaHeaderInfo info;
        ASSERT_TRUE(decodeGbaHeader(rom.data(), info, kSmallTable));
        EXPECT_EQ(info.gameCode, QString::fromLatin1(code));
        EXPECT_EQ(info.headerTitle, QStringLiteral("WARS?ADV?!"));
    }
}

// Only four visible characters name a game: a code cut short by zero bytes,
// or holding a control, blank or non-ASCII byte, is contained in serials of
// other games ("A" in every "AGB-"), whose sizes it must not lend.
TEST(GbaHeader, OnlyFourVisibleCharactersAreLookedUp) {
    const struct {
        const char *name;
        // The explicit length of 4 keeps the zero bytes; built from the literal alone, the string
        // would end at the first one.
        std::string field; // the 4 bytes at 0xAC
    } refused[] = {
        {"A and zeros", std::string("A\0\0\0", 4)},  {"HB and zeros", std::string("HB\0\0", 4)},
        {"JPN and a zero", std::string("JPN\0", 4)}, {"BM and zeros", std::string("BM\0\0", 4)},
        {"zero inside", std::string("BM\0P", 4)},    {"control byte", std::string("BMZ\x01", 4)},
        {"blank", std::string("BMZ ", 4)},           {"non-ASCII", std::string("BMZ\xC3", 4)},
    };
    for (const GameDatabase &table : {kSmallTable, builtinGameDatabase()}) {
        for (const auto &c : refused) {
            SCOPED_TRACE(c.name);
            std::vector<uint8_t> rom = gbaRom("BMZP");
            std::memcpy(&rom[0xAC], c.field.data(), 4);
            GbaHeaderInfo info;
            ASSERT_TRUE(decodeGbaHeader(rom.data(), info, table));
            expectNoRecord(info);
            // The lookup is also asked directly, so the refusal has to hold there too and not just
            // in the decoder. The length passed to fromLatin1 keeps embedded zeros.
            EXPECT_EQ(findGameRecord(table, QString::fromLatin1(c.field.data(), 4)), -1);
        }
    }
    // The counter-check: the unaltered code is still found, so the refusals above come from the
    // changed bytes. isGameCode judges the form alone, so digits, hyphens and lower case pass
    // without being listed.
    EXPECT_EQ(lookUp("BMZP").title, QStringLiteral("Puzzle (Euro)"));
    EXPECT_TRUE(isGameCode(QStringLiteral("A1-z")));
}

// Sizes are in bytes. The type is 0 for SRAM or no save, 1 for flash and 2 for EEPROM.
struct SaveCase {
    const char *saveType;
    uint32_t ramSize;
    int ramType;
};

TEST(GbaHeader, SaveTypeNames) {
    // A name without a size gets the smaller one of its kind: gba_eeprom gives 512 and gba_flash
    // 65536. An unknown name such as gba_fram counts as no save memory.
    const SaveCase cases[] = {
        {"gba_sram", 32768, 0},      {"gba_eeprom_4k", 512, 2},
        {"gba_eeprom_64k", 8192, 2}, {"gba_eeprom", 512, 2},
        {"gba_flash_512", 65536, 1}, {"gba_flash_1m", 131072, 1},
        {"gba_flash", 65536, 1},     {"", 0, 0},
        {"gba_fram", 0, 0},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.saveType);
        const GameRecord one[] = {record("Game", "AGB-KAVE", "4194304", c.saveType)};
        const GbaHeaderInfo info = lookUp("KAVE", GameDatabase{one, 1});
        EXPECT_EQ(info.romSize, 4194304u);
        EXPECT_EQ(info.ramSize, c.ramSize);
        EXPECT_EQ(info.ramType, c.ramType);
    }
}

TEST(GbaHeader, RomSizeTextReadAsDecimal) {
    // Leading blanks and a plus sign are accepted, and reading stops at the first character that
    // is not a digit, so "1048576 B" gives 1048576. Text without a leading number gives 0, yet the
    // record still matches.
    const std::pair<const char *, uint32_t> cases[] = {
        {"33554432", 33554432},
        {"  4194304", 4194304},
        {"+8388608", 8388608},
        {"1048576 B", 1048576},
        {"", 0},
        {"x123", 0},
    };
    for (const auto &[text, bytes] : cases) {
        SCOPED_TRACE(text);
        const GameRecord one[] = {record("Game", "AGB-KAVE", text, "")};
        EXPECT_EQ(lookUp("KAVE", GameDatabase{one, 1}).romSize, bytes);
    }
}

TEST(GbaHeader, OneLogoByteOffLeavesTheRecordUntouched) {
    for (size_t offset : {size_t{0}, size_t{0x98}, kGbaLogoSize - 1}) {
        SCOPED_TRACE(testing::Message() << "logo byte " << offset);
        std::vector<uint8_t> rom = gbaRom("AWRP");
        // XOR with a nonzero mask changes the byte whatever its value, so the logo is sure to
        // differ.
        rom[kGbaLogoOffset + offset] ^= 0x80;
        GbaHeaderInfo info;
        // These values differ from an empty result, so clearing the info before the logo is
        // checked would show up. A successful decode, by contrast, does clear stale values.
        info.title = QStringLiteral("kept");
        info.romSize = 5;
        info.ramSize = 6;
        info.ramType = GbaSaveEeprom;
        EXPECT_FALSE(decodeGbaHeader(rom.data(), info, kSmallTable));
        EXPECT_EQ(info.title, QStringLiteral("kept"));
        EXPECT_TRUE(info.year.isEmpty());
        EXPECT_EQ(info.romSize, 5u);
        EXPECT_EQ(info.ramSize, 6u);
        EXPECT_EQ(info.ramType, 2);
    }
}

TEST(GbaHeader, GbImageIsNotAGbaHeader) {
    std::vector<uint8_t> rom = testcart::buildGbRom(testcart::GbCartBuild{});
    rom.resize(8192);
    GbaHeaderInfo info;
    EXPECT_FALSE(decodeGbaHeader(rom.data(), info));
}

// Well-known releases through the compiled-in table.
TEST(GbaHeader, BuiltinTableFindsKnownReleases) {
    GbaHeaderInfo info;
    ASSERT_TRUE(decodeGbaHeader(gbaRom("AWRP").data(), info));
    EXPECT_EQ(info.title, QStringLiteral("Advance Wars (Euro)"));
    EXPECT_EQ(info.serial, QStringLiteral("AGB-AWRP-EUR"));
    EXPECT_EQ(info.romSize, 8388608u);
    EXPECT_EQ(info.ramSize, 65536u);
    EXPECT_EQ(info.ramType, 1);

    // A fresh info keeps results of the previous lookup from passing for this one's.
    info = GbaHeaderInfo{};
    ASSERT_TRUE(decodeGbaHeader(gbaRom("BMZP").data(), info));
    // The small table gives BMZP 33554432 bytes, so this size also shows that leaving out the
    // table argument selects the built-in one.
    EXPECT_EQ(info.romSize, 8388608u);
    EXPECT_EQ(info.ramSize, 8192u);
    EXPECT_EQ(info.ramType, 2);

    info = GbaHeaderInfo{};
    ASSERT_TRUE(decodeGbaHeader(gbaRom("BPEE").data(), info));
    EXPECT_EQ(info.romSize, 16777216u);
    EXPECT_EQ(info.ramSize, 131072u);
    EXPECT_EQ(info.ramType, 1);
}

} // namespace
