/*
 * Reads a header from the slot into findings, then compares, words or sizes cartridges from such
 * findings alone. A command reads the slot first, holds the result against the last Info's with
 * sameCartridge, and gets the warning text from otherCartridgeLine when they differ.
 * declaredSizesIn applies the same comparison before it lets Info's measurements override or
 * complete the declared sizes. Nothing is kept between calls.
 */
#include "session/cartridge_in_slot.h"

#include "device/cart_queries.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstring>

namespace {

// Both systems' headers lie within the first 0x150 bytes.
constexpr uint32_t kHeaderBytes = 0x200;

bool isGba(InfoFindings::Kind kind) {
    return kind == InfoFindings::GbaCartridge || kind == InfoFindings::GbaWithoutDetail;
}

// Pads to two digits, so 10 gives "0A". The "0x" stays in the callers' text, where toUpper cannot
// turn it into "0X".
QString hexByte(uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// The fields the comparison looks at, so that two cartridges of one title
// are told apart in the line as well.
QString describe(const InfoFindings &found, bool gba) {
    // All values go in through one arg call, so a title that itself contains "%2" is not filled in
    // a second time.
    if (!gba && found.kind == InfoFindings::GbCartridge)
        return QCoreApplication::translate("MainTab", "\"%1\" (%2, header checksum 0x%3)")
            .arg(found.gb.title.trimmed(), found.gb.cartTypeName, hexByte(found.gb.headerChecksum));
    if (gba && isGba(found.kind))
        return QCoreApplication::translate("MainTab", "\"%1\" (game code %2, complement 0x%3)")
            .arg(found.gba.headerTitle.trimmed(), found.gba.gameCode,
                 hexByte(found.gba.complementCheck));
    // Also reached when the findings are of the other system than gba says.
    return QCoreApplication::translate("MainTab", "a cartridge without a readable header");
}

} // namespace

InfoFindings readCartridgeInSlot(bool gba) {
    InfoFindings found;
    uint8_t header[kHeaderBytes] = {};
    // A short read counts as a failed one: the rest of the buffer would still be zeros, not header
    // bytes.
    if (readCartridgeStart(gba, header, kHeaderBytes) != static_cast<int>(kHeaderBytes))
        return found;
    if (gba && decodeGbaHeader(header, found.gba))
        found.kind =
            found.gba.romSize != 0 ? InfoFindings::GbaCartridge : InfoFindings::GbaWithoutDetail;
    else if (!gba && decodeGbHeader(header, found.gb))
        found.kind = InfoFindings::GbCartridge;
    return found;
}

bool sameCartridge(const InfoFindings &a, const InfoFindings &b) {
    if (a.kind == InfoFindings::GbCartridge && b.kind == InfoFindings::GbCartridge)
        return a.gb.title == b.gb.title && a.gb.cartTypeName == b.gb.cartTypeName &&
               a.gb.headerChecksum == b.gb.headerChecksum;
    // The two GBA kinds may be mixed, since the ROM size that separates them is not compared.
    if (isGba(a.kind) && isGba(b.kind))
        return std::memcmp(a.gba.gameCodeBytes, b.gba.gameCodeBytes, sizeof a.gba.gameCodeBytes) ==
                   0 &&
               a.gba.headerTitle == b.gba.headerTitle &&
               a.gba.complementCheck == b.gba.complementCheck;
    return false;
}

QString otherCartridgeLine(const InfoFindings &inSlot, const InfoFindings &lastInfo, bool gba) {
    // Info read the system it found; the slot was read as the command's.
    const bool infoGba = isGba(lastInfo.kind);
    return QCoreApplication::translate("MainTab",
                                       "Warning: the slot holds %1, not %2, which the last Info "
                                       "read; press Info to read the cartridge in the slot.")
        .arg(describe(inSlot, gba), describe(lastInfo, infoGba));
}

DeclaredSizes declaredSizesIn(const InfoFindings &inSlot, bool gba, const InfoFindings *info) {
    DeclaredSizes sizes;
    if (!gba && inSlot.kind == InfoFindings::GbCartridge)
        sizes = declaredSizesOf(inSlot.gb);
    else if (gba && isGba(inSlot.kind))
        sizes = declaredSizesOf(inSlot.gba);
    else
        return sizes;
    // What reading showed holds for the cartridge that was read alone. A ROM
    // measured at the list's size is named by the dump checks already.
    if (gba && info != nullptr && sameCartridge(*info, inSlot)) {
        const GbaMeasurement &measured = info->measured;
        // With 8 MiB declared and 16 MiB measured, romBytes becomes 16 MiB; a measurement of 0
        // changes nothing.
        if (measured.romSize != 0 && measured.romSize != inSlot.gba.romSize) {
            sizes.romFrom = DeclaredSizes::Measured;
            sizes.romBytes = measured.romSize;
        }
        // Unlike the ROM size, a measured save size only fills a gap and never replaces a declared
        // one.
        if (sizes.saveFrom == DeclaredSizes::Unknown && measured.saveCertain()) {
            sizes.saveFrom = DeclaredSizes::Measured;
            sizes.saveBytes = measured.ramSize;
        }
    }
    return sizes;
}
