// The decisions behind measuring a GBA cartridge the game list does not know:
// where the ROM ends, which EEPROM answered, which flash chip identified
// itself.
#include "byte_pattern.h"
#include "cart/gba_bus_reads.h"
#include "cart_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// What the bus shows past a ROM's end at byteAddress.
Bytes openBus(uint32_t byteAddress, size_t len) {
    Bytes out(len);
    for (size_t i = 0; i < len; ++i) {
        const uint32_t halfword = static_cast<uint32_t>(byteAddress + i) >> 1;
        out[i] = static_cast<uint8_t>(((byteAddress + i) & 1) ? halfword >> 8 : halfword);
    }
    return out;
}

TEST(GbaRomEnd, OpenBusAndMirrorsEndTheRomAndContentDoesNot) {
    testcart::GbaCartBuild shape;
    shape.romSize = 2u << 20;
    const Bytes rom = testcart::buildGbaRom(shape);
    const Bytes origin(rom.begin(), rom.begin() + kGbaRomProbeSize);
    const uint32_t at = 1u << 20;
    Bytes content(rom.begin() + at, rom.begin() + at + kGbaRomProbeSize);
    // The pattern one halfword further on, as from a bus that skipped one.
    Bytes shifted = openBus(at + 2, kGbaRomProbeSize);
    Bytes oneHalfwordOff = openBus(at, kGbaRomProbeSize);
    oneHalfwordOff[kGbaRomProbeSize - 2] ^= 0x01;
    Bytes almostOrigin = origin;
    almostOrigin[300] ^= 0x80;

    const struct {
        const char *name;
        Bytes block;
        uint32_t address;
        bool ends;
    } cases[] = {
        {"open bus at 1 MiB", openBus(at, kGbaRomProbeSize), at, true},
        {"open bus at 16 MiB", openBus(16u << 20, kGbaRomProbeSize), 16u << 20, true},
        {"open bus one halfword on", shifted, at, false},
        {"the header again", origin, at, true},
        {"ROM content", content, at, false},
        {"one halfword off the pattern", oneHalfwordOff, at, false},
        {"the header with one byte changed", almostOrigin, at, false},
        {"erased padding", Bytes(kGbaRomProbeSize, 0xFF), at, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gbaRomEndsAt(c.block.data(), origin.data(), c.address, kGbaRomProbeSize), c.ends);
    }
}

// What a 4 Kbit chip shows under 64 Kbit addressing: block b of the wide
// read is its block b >> 8.
Bytes echoOf(const Bytes &narrow) {
    Bytes wide(kGbaEeprom64kBytes);
    for (uint32_t at = 0; at < wide.size(); ++at)
        wide[at] = narrow[(at / 8 >> 8) * 8 + at % 8];
    return wide;
}

TEST(GbaEepromReads, TellTheWidthFromHowEachReadAnswers) {
    const Bytes erasedNarrow(kGbaEeprom4kBytes, 0xFF);
    const Bytes erasedWide(kGbaEeprom64kBytes, 0xFF);
    const Bytes small = testsupport::pattern(kGbaEeprom4kBytes, 3);
    const Bytes large = testsupport::pattern(kGbaEeprom64kBytes, 5);
    // Data only past the first 32 bytes of the small chip: the echo shows
    // blocks 0-3 alone, which are still erased.
    Bytes lateData = erasedNarrow;
    lateData[200] = 0x12;
    Bytes brokenEcho = echoOf(small);
    brokenEcho[0x900] ^= 0x04;

    const struct {
        const char *name;
        Bytes narrow;
        Bytes wide;
        GbaEepromAnswer answer;
    } cases[] = {
        {"nothing answers", erasedNarrow, erasedWide, GbaEepromAnswer::Empty},
        {"4 Kbit chip", small, echoOf(small), GbaEepromAnswer::Eeprom4k},
        {"4 Kbit chip, data past the echoed blocks", lateData, echoOf(lateData),
         GbaEepromAnswer::Eeprom4k},
        {"64 Kbit chip", erasedNarrow, large, GbaEepromAnswer::Eeprom64k},
        {"narrow data without its echo", small, large, GbaEepromAnswer::Inconsistent},
        {"echo with one byte wrong", small, brokenEcho, GbaEepromAnswer::Inconsistent},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeGbaEepromReads(c.narrow.data(), c.wide.data()), c.answer);
    }
}

TEST(GbaFlashId, KnownChipsGiveTheirSizeAndOthersNone) {
    const struct {
        uint8_t manufacturer;
        uint8_t device;
        uint32_t size;
    } cases[] = {
        {0xBF, 0xD4, 0x10000}, {0x32, 0x1B, 0x10000}, {0x1F, 0x3D, 0x10000},
        {0xC2, 0x1C, 0x10000}, {0xC2, 0x09, 0x20000}, {0x62, 0x13, 0x20000},
        {0xFF, 0xFF, 0},       {0xC2, 0xD4, 0},       {0x00, 0x00, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.manufacturer) << ":" << int(c.device));
        EXPECT_EQ(gbaFlashSizeForId(c.manufacturer, c.device), c.size);
    }
}

} // namespace
