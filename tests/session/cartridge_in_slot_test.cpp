// Which cartridge a command finds in the slot against the one Info read: the
// one rule for "the same cartridge", and what Info measured carried over only
// to the cartridge it measured.
#include "cart_builder.h"
#include "session/cartridge_in_slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Decodes a freshly built 64 KB image (size code 1 is 0x8000 << 1), so the findings carry the
// header checksum the builder computed. The image is a temporary that lives until the end of the
// full expression, long enough for the decoder's read.
InfoFindings gb(const std::string &title, uint8_t cartType, uint8_t version = 0) {
    testcart::GbCartBuild build;
    build.title = title;
    build.cartType = cartType;
    build.romSizeCode = 1;
    build.version = version; // moves the header checksum
    InfoFindings found;
    EXPECT_TRUE(decodeGbHeader(testcart::buildGbRom(build).data(), found.gb));
    found.kind = InfoFindings::GbCartridge;
    return found;
}

InfoFindings gba(const std::string &title, const std::string &code, uint8_t version = 0) {
    testcart::GbaCartBuild build;
    build.title = title;
    build.gameCode = code;
    build.romSize = 0x200;
    build.version = version; // moves the complement check
    InfoFindings found;
    EXPECT_TRUE(decodeGbaHeader(testcart::buildGbaRom(build).data(), found.gba));
    // The decoder's own answer sets the kind: a ROM size of 0 means it found no size for this
    // game, as expected of the unlisted code KAVE.
    found.kind =
        found.gba.romSize != 0 ? InfoFindings::GbaCartridge : InfoFindings::GbaWithoutDetail;
    return found;
}

TEST(CartridgeInSlot, SameCartridgeComparesTheNamedFieldsOfOneSystem) {
    struct Case {
        const char *name;
        InfoFindings a;
        InfoFindings b;
        bool same;
    };
    // Each unequal pair differs in one builder argument, in the system or in having a header at
    // all. A new title or type moves the header checksum too, while the revision cases keep title
    // and type, so only the version and the checksum can tell them apart. Two empty findings count
    // as different: without a header there is nothing to match on.
    const Case cases[] = {
        {"gb itself", gb("GAME A", 0x1B), gb("GAME A", 0x1B), true},
        {"gb title", gb("GAME A", 0x1B), gb("GAME B", 0x1B), false},
        {"gb type", gb("GAME A", 0x1B), gb("GAME A", 0x1A), false},
        {"gb revision", gb("GAME A", 0x1B), gb("GAME A", 0x1B, 1), false},
        {"gba itself", gba("GAME A", "KAVE"), gba("GAME A", "KAVE"), true},
        {"gba listed itself", gba("GAME A", "FBME"), gba("GAME A", "FBME"), true},
        {"gba code", gba("GAME A", "KAVE"), gba("GAME A", "KAVF"), false},
        {"gba title", gba("GAME A", "KAVE"), gba("GAME B", "KAVE"), false},
        {"gba revision", gba("GAME A", "KAVE"), gba("GAME A", "KAVE", 1), false},
        {"systems", gb("GAME A", 0x1B), gba("GAME A", "KAVE"), false},
        {"no header", gb("GAME A", 0x1B), InfoFindings{}, false},
        {"neither has one", InfoFindings{}, InfoFindings{}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sameCartridge(c.a, c.b), c.same);
        // Asked both ways round, since the answer must not depend on which side is the slot.
        EXPECT_EQ(sameCartridge(c.b, c.a), c.same);
    }
}

// Two digits, zero-padded, so 0x0A gives "0A"; the "0x" prefix stays outside because toUpper would
// turn it into "0X".
QString hexByte(uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

TEST(CartridgeInSlot, LineNamesBothCartridgesAndAnUnreadableOne) {
    const InfoFindings a = gb("GAME A", 0x1B);
    const InfoFindings b = gb("GAME B", 0x19);
    // The slot's findings go first, those of the last Info second. The checksums come from the
    // decoded headers, so the expected text follows the builder's arithmetic instead of fixed
    // numbers.
    EXPECT_EQ(otherCartridgeLine(b, a, false),
              QStringLiteral("Warning: the slot holds \"GAME B\" (ROM+MBC5, header checksum "
                             "0x%1), not \"GAME A\" (ROM+MBC5+RAM+BATT, header checksum 0x%2), "
                             "which the last Info read; press Info to read the cartridge in "
                             "the slot.")
                  .arg(hexByte(b.gb.headerChecksum), hexByte(a.gb.headerChecksum)));
    // A slot whose header does not answer: no title to name.
    const InfoFindings g = gba("GAME G", "KAVE");
    EXPECT_EQ(otherCartridgeLine(InfoFindings{}, g, true),
              QStringLiteral("Warning: the slot holds a cartridge without a readable header, "
                             "not \"GAME G\" (game code KAVE, complement 0x%1), which the last "
                             "Info read; press Info to read the cartridge in the slot.")
                  .arg(hexByte(g.gba.complementCheck)));
}

// Info's measurement of an unlisted GBA cartridge is a fact of that
// cartridge: another in the slot gets only what its own header says.
TEST(CartridgeInSlot, MeasuredSizesHoldForTheMeasuredCartridgeAlone) {
    InfoFindings info = gba("GAME A", "KAVE");
    info.measured.romSize = 2u << 20;
    info.measured.ramType = 2;
    info.measured.ramSize = 8192;
    // gba() fills in no measurement, so the 2097152 ROM bytes and 8192 save bytes can only come
    // through the pointer to Info's findings.
    const DeclaredSizes same = declaredSizesIn(gba("GAME A", "KAVE"), true, &info);
    EXPECT_EQ(same.romFrom, DeclaredSizes::Measured);
    EXPECT_EQ(same.romBytes, 2u << 20);
    EXPECT_EQ(same.saveFrom, DeclaredSizes::Measured);
    EXPECT_EQ(same.saveBytes, 8192u);
    // Only the title argument differs here, which is enough to drop both sizes: they become
    // unknown rather than borrowed from the other cartridge.
    const DeclaredSizes other = declaredSizesIn(gba("GAME B", "KAVE"), true, &info);
    EXPECT_EQ(other.romFrom, DeclaredSizes::Unknown);
    EXPECT_EQ(other.saveFrom, DeclaredSizes::Unknown);
    // The command's system decides which header counts.
    EXPECT_EQ(declaredSizesIn(gb("GAME A", 0x1B), true, nullptr).romFrom, DeclaredSizes::Unknown);
}

} // namespace
