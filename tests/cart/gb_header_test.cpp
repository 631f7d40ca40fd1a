#include "cart/gb_header.h"
#include "cart/header_logos.h"
#include "cart_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> gbRom(uint8_t cartType, uint8_t romCode = 0x00, uint8_t ramCode = 0x00) {
    testcart::GbCartBuild shape;
    shape.cartType = cartType;
    std::vector<uint8_t> rom = testcart::buildGbRom(shape);
    // The decoder sees the 8192 bytes the Info command reads. The size codes
    // are written by hand: some of them are not sizes the builder can make.
    rom.resize(8192);
    rom[0x0148] = romCode;
    rom[0x0149] = ramCode;
    return rom;
}

GbHeaderInfo decoded(const std::vector<uint8_t> &rom) {
    GbHeaderInfo info;
    EXPECT_TRUE(decodeGbHeader(rom.data(), info));
    return info;
}

TEST(GbHeader, LogoIsTheOneTheBuilderWrites) {
    ASSERT_EQ(sizeof kGbLogo, testcart::kGbLogo.size());
    EXPECT_EQ(0, std::memcmp(kGbLogo, testcart::kGbLogo.data(), sizeof kGbLogo));
}

struct TypeCase {
    uint8_t code;
    const char *name;
    GbController controller;
};

TEST(GbHeader, CartridgeTypeNamesAndControllers) {
    const TypeCase cases[] = {
        {0x00, "ROM ONLY", GbController::None},
        {0x03, "ROM+MBC1+RAM+BATT", GbController::Mbc1},
        {0x06, "ROM+MBC2+BATTERY", GbController::Mbc2},
        {0x09, "ROM+RAM+BATTERY", GbController::None},
        {0x0D, "ROM+MMMO1+SRAM+BATT", GbController::Mmm01},
        {0x10, "ROM+MBC3+TIMER+RAM+BAT", GbController::Mbc3},
        {0x15, "ROM+MBC4", GbController::Mbc4},
        {0x1B, "ROM+MBC5+RAM+BATT", GbController::Mbc5},
        {0x1E, "ROM+MBC5+RUMBLE+SRAM+BATT", GbController::Mbc5},
        {0x1F, "Pocket Camera", GbController::PocketCamera},
        {0x22, "ROM+MBC7+BATT", GbController::Mbc7},
        {0x56, "GameShark V3.0", GbController::CheatDevice},
        {0xFD, "Bandai TAMA5", GbController::Tama5},
        {0xFE, "Hudson HuC-3", GbController::HuC3},
        {0xFF, "HuC1+RAM+BATTERY", GbController::HuC1},
        {0x04, "Unknow Cartridge Type4", GbController::Unlisted},
        {0x20, "Unknow Cartridge Type32", GbController::Unlisted},
        {0xFB, "Unknow Cartridge Type251", GbController::Unlisted},
    };
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int(c.code));
        const GbHeaderInfo info = decoded(gbRom(c.code));
        EXPECT_EQ(info.cartTypeName.toStdString(), c.name);
        EXPECT_EQ(info.type.controller, c.controller);
    }
}

TEST(GbHeader, RomSizeCodes) {
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x00, 32768},   {0x01, 65536},   {0x04, 524288},  {0x05, 1048576}, {0x08, 8388608},
        {0x52, 2097152}, {0x53, 2097152}, {0x54, 2097152}, {0x09, 32768},   {0xFF, 32768},
    };
    for (const auto &[code, bytes] : cases) {
        SCOPED_TRACE(testing::Message() << "ROM code 0x" << std::hex << int(code));
        EXPECT_EQ(decoded(gbRom(0x19, code)).romSize, bytes);
    }
}

struct RamCase {
    uint8_t cartType;
    uint8_t code;
    uint32_t bytes;
};

TEST(GbHeader, RamSizeCodesAndTheMbc2InternalRam) {
    const RamCase cases[] = {
        {0x01, 0x00, 0},     // no RAM declared, none there
        {0x05, 0x00, 512},   // MBC2 keeps its RAM inside the controller
        {0x06, 0x00, 512},   //
        {0x06, 0x03, 32768}, // a declared size wins even on MBC2
        {0x1B, 0x01, 2048},    {0x1B, 0x02, 8192},   {0x1B, 0x03, 32768}, {0x1B, 0x04, 131072},
        {0x1B, 0x05, 65536},   {0x1B, 0x06, 262144}, {0x1B, 0x07, 512},   {0x1B, 0x08, 1048576},
        {0x1B, 0x09, 2097152}, {0x1B, 0x0A, 0},      {0x1B, 0xFF, 0},
    };
    for (const RamCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type 0x" << std::hex << int(c.cartType) << " RAM code 0x" << int(c.code));
        EXPECT_EQ(decoded(gbRom(c.cartType, 0x00, c.code)).ramSize, c.bytes);
    }
}

TEST(GbHeader, TitleRunsToTheFirstZeroOrAllSixteenBytes) {
    std::vector<uint8_t> rom = gbRom(0x00);
    std::memcpy(&rom[0x0134], "ABCDEFGHIJKLMNOP", 16); // 0x0143 is part of the title then
    EXPECT_EQ(decoded(rom).title, QStringLiteral("ABCDEFGHIJKLMNOP"));

    std::memset(&rom[0x0134], 0, 16);
    EXPECT_EQ(decoded(rom).title, QString());

    std::memcpy(&rom[0x0134], "POK\xC3\x89MON\0XYZ", 12); // text after the zero is ignored
    EXPECT_EQ(decoded(rom).title, QString::fromUtf8("POK\xC3\x89MON"));
}

TEST(GbHeader, OneLogoByteOffLeavesTheRecordUntouched) {
    for (size_t offset : {size_t{0}, size_t{23}, kGbLogoSize - 1}) {
        SCOPED_TRACE(testing::Message() << "logo byte " << offset);
        std::vector<uint8_t> rom = gbRom(0x1B, 0x05, 0x03);
        rom[kGbLogoOffset + offset] ^= 0x01;
        GbHeaderInfo info;
        info.title = QStringLiteral("before");
        info.cartTypeName = QStringLiteral("kept");
        info.romSize = 7;
        info.ramSize = 9;
        info.type = gbCartType(0x10);
        EXPECT_FALSE(decodeGbHeader(rom.data(), info));
        EXPECT_EQ(info.title, QStringLiteral("before"));
        EXPECT_EQ(info.cartTypeName, QStringLiteral("kept"));
        EXPECT_EQ(info.romSize, 7u);
        EXPECT_EQ(info.ramSize, 9u);
        EXPECT_EQ(info.type.code, 0x10);
    }
}

TEST(GbHeader, GbaImageIsNotAGbHeader) {
    std::vector<uint8_t> rom = testcart::buildGbaRom(testcart::GbaCartBuild{});
    rom.resize(8192);
    GbHeaderInfo info;
    EXPECT_FALSE(decodeGbHeader(rom.data(), info));
}

// A row listed twice would never be reached; a row out of order is easy to
// list twice.
TEST(GbCartTypes, OneRowPerCodeInCodeOrder) {
    for (size_t i = 1; i < std::size(kGbCartTypes); ++i)
        EXPECT_LT(kGbCartTypes[i - 1].code, kGbCartTypes[i].code) << "row " << i;
    for (const GbCartType &type : kGbCartTypes)
        EXPECT_EQ(&gbCartType(type.code), &type);
    EXPECT_EQ(&gbCartType(0x04), &kGbUnlistedCartType);
}

// The save trailer holds the MBC3's clock registers, and only the MBC3
// script moves them: the other clocks stay where they are.
TEST(GbCartTypes, OnlyTheMbc3TimerTypesMoveTheirClock) {
    for (int code = 0; code < 256; ++code) {
        const GbCartType &type = gbCartType(static_cast<uint8_t>(code));
        EXPECT_EQ(type.clock && type.controller == GbController::Mbc3, code == 0x0F || code == 0x10)
            << code;
    }
}

// A header that declares no RAM on a type that has some would make a backup
// of nothing; types whose save the header does not size (MBC2's inside the
// controller, MBC7's EEPROM) are no such case.
TEST(GbHeader, NoRamDeclaredOnATypeWithRamIsAProblem) {
    struct Case {
        uint8_t type;
        bool problem;
    };
    const Case cases[] = {{0x03, true},  {0x10, true},  {0x1F, true},  {0xFF, true},
                          {0x01, false}, {0x06, false}, {0x0F, false}, {0x22, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int(c.type));
        const GbHeaderInfo info = decoded(gbRom(c.type, 0x02, 0x00));
        EXPECT_EQ(!info.ramSizeProblem.isEmpty(), c.problem) << info.ramSizeProblem.toStdString();
    }
}

} // namespace
