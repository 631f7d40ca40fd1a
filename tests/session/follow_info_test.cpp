// What a decoded header makes of the settings the commands run with: the
// controller list's script and the sizes, the same for the window and kavo-cli.
#include "cart_builder.h"
#include "session/follow_info.h"
#include "session/panel_choices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

InfoFindings gbFindings(uint8_t cartType, uint8_t romCode, uint8_t ramCode) {
    testcart::GbCartBuild shape;
    shape.cartType = cartType;
    shape.romSizeCode = romCode;
    shape.ramSizeCode = ramCode;
    const std::vector<uint8_t> rom = testcart::buildGbRom(shape);
    InfoFindings found;
    EXPECT_TRUE(decodeGbHeader(rom.data(), found.gb));
    found.kind = InfoFindings::GbCartridge;
    return found;
}

// The memory-controller list's label for a chosen value.
std::string mapperLabel(int value) {
    const MapperEntry *entry = mapperWithValue(value);
    return entry != nullptr ? entry->label : "(no row)";
}

// Choices a user left elsewhere, so that every field Info sets shows a change.
PanelChoices leftOnGba() {
    PanelChoices choices;
    choices.selectSysType(SysGba);
    choices.mbcType = mapperNamed("MBC7")->value;
    return choices;
}

struct MapperCase {
    uint8_t cartType;
    const char *mapper;
};

TEST(FollowInfo, GbTypeCodeChoosesTheMapperScript) {
    const MapperCase cases[] = {
        {0x00, "NONE"}, {0x03, "MBC1"}, {0x06, "MBC2"}, {0x09, "NONE"}, {0x0D, "NONE"},
        {0x10, "MBC3"}, {0x15, "MBC5"}, {0x1B, "MBC5"}, {0x1E, "MBC5"}, {0x1F, "MBC5"},
        {0x22, "MBC7"}, {0x56, "MBC5"}, {0xFD, "MBC5"}, {0xFE, "MBC5"}, {0xFF, "TAMA5"},
        {0x04, "MBC5"}, {0xFB, "MBC5"},
    };
    for (const MapperCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int(c.cartType));
        PanelChoices choices = leftOnGba();
        followInfoFindings(choices, gbFindings(c.cartType, 0x00, 0x00));
        EXPECT_EQ(choices.sysType, SysGb);
        EXPECT_EQ(mapperLabel(choices.mbcType), c.mapper);
    }
}

TEST(FollowInfo, GbSizesChooseTheirRowsAndNoRamKeepsTheFirst) {
    struct SizeCase {
        uint8_t romCode;
        uint8_t ramCode;
        int romSize;
        int ramSize;
    };
    const SizeCase cases[] = {
        {0x05, 0x03, 1048576, 32768}, // both listed
        {0x08, 0x04, 8388608, 131072},
        {0x00, 0x00, 32768, 512}, // no RAM: the box keeps its first row
        {0x01, 0x01, 65536, 512}, // 2 KB has no row: the box stays where it was
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ROM code " << int(c.romCode) << " RAM code " << int(c.ramCode));
        PanelChoices choices = leftOnGba();
        followInfoFindings(choices, gbFindings(0x1B, c.romCode, c.ramCode));
        EXPECT_EQ(choices.gbRomSize, c.romSize);
        EXPECT_EQ(choices.gbRamSize, c.ramSize);
    }
}

TEST(FollowInfo, GbaFindingsSetSystemSizesAndSaveType) {
    InfoFindings found;
    found.kind = InfoFindings::GbaCartridge;
    found.gba.romSize = 16777216;
    found.gba.ramType = GbaSaveFlash;
    found.gba.ramSize = 131072;
    PanelChoices choices;
    followInfoFindings(choices, found);
    EXPECT_EQ(choices.sysType, SysGba);
    EXPECT_EQ(choices.gbaRomSize, 16777216);
    EXPECT_EQ(choices.gbaRamType, 1);
    EXPECT_EQ(choices.gbaRamSize, 131072);
}

// An unlisted GBA cartridge: the panel takes the GBA defaults whatever was
// measured (the measurement is a hint in the log); kavo-cli --auto takes what
// was measured and leaves the rest on those defaults.
TEST(FollowInfo, MeasuredGbaFindingsSetOnlyKavoCliChoices) {
    struct Case {
        const char *name;
        GbaMeasurement measured;
        int romSize;
        int ramType;
        int ramSize;
    };
    const Case cases[] = {
        {"all measured", {8388608, 2, 8192}, 8388608, 2, 8192},
        {"64 KB SRAM", {2097152, 0, 65536}, 2097152, 0, 65536},
        {"flash of unknown size", {33554432, 1, 0}, 33554432, 1, 65536},
        {"save not certain", {1048576, -1, 0}, 1048576, 0, 32768},
        {"nothing measured", {}, 1048576, 0, 32768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfoFindings found;
        found.kind = InfoFindings::GbaWithoutDetail;
        found.measured = c.measured;

        PanelChoices panel; // on GB/GBC, so the switch to GBA shows
        followInfoFindings(panel, found);
        EXPECT_EQ(panel.sysType, SysGba);
        EXPECT_EQ(panel.gbaRomSize, 1048576);
        EXPECT_EQ(panel.gbaRamType, 0);
        EXPECT_EQ(panel.gbaRamSize, 32768);

        PanelChoices cli;
        followInfoForRun(cli, found);
        EXPECT_EQ(cli.sysType, SysGba);
        EXPECT_EQ(cli.gbaRomSize, c.romSize);
        EXPECT_EQ(cli.gbaRamType, c.ramType);
        EXPECT_EQ(cli.gbaRamSize, c.ramSize);
    }
}

// Types whose preset script dumps wrong data: the panel keeps the preset,
// kavo-cli --auto takes the script that reads them; every other type gets
// its preset from both.
TEST(FollowInfo, KavoCliTakesTheScriptThatReadsTheCartridge) {
    const struct {
        uint8_t cartType;
        const char *preset;
        const char *reads;
    } cases[] = {
        {0xFD, "MBC5", "TAMA5"}, // TAMA5
        {0xFF, "TAMA5", "MBC5"}, // HuC1
        {0x1B, "MBC5", "MBC5"},  {0x03, "MBC1", "MBC1"},
        {0x10, "MBC3", "MBC3"},  {0xFE, "MBC5", "MBC5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int(c.cartType));
        const InfoFindings found = gbFindings(c.cartType, 0x02, 0x03);
        PanelChoices panel = leftOnGba();
        followInfoFindings(panel, found);
        EXPECT_EQ(mapperLabel(panel.mbcType), c.preset);
        PanelChoices cli = leftOnGba();
        followInfoForRun(cli, found);
        EXPECT_EQ(mapperLabel(cli.mbcType), c.reads);
        EXPECT_EQ(cli.gbRomSize, 131072);
        EXPECT_EQ(cli.gbRamSize, 32768);
    }
}

TEST(FollowInfo, NothingFoundLeavesTheChoices) {
    PanelChoices choices = leftOnGba();
    followInfoFindings(choices, InfoFindings{});
    EXPECT_EQ(choices.sysType, SysGba);
    EXPECT_EQ(mapperLabel(choices.mbcType), "MBC7");
}

} // namespace
