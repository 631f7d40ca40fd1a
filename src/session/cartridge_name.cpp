#include "session/cartridge_name.h"

#include "device/bus_access.h"

#include <cstdint>

namespace {

// Both systems' headers lie within the first 0x150 bytes.
constexpr uint32_t kHeaderBytes = 0x200;

} // namespace

QString cartridgeNameOf(const InfoFindings &found, bool gba) {
    if (gba &&
        (found.kind == InfoFindings::GbaCartridge || found.kind == InfoFindings::GbaWithoutDetail))
        return (found.gba.gameCode + QLatin1Char(' ') + found.gba.headerTitle).trimmed();
    if (!gba && found.kind == InfoFindings::GbCartridge)
        return found.gb.title.trimmed();
    return QString();
}

QString cartridgeNameForBackup(bool gba, const InfoFindings *justFound) {
    if (justFound != nullptr) {
        const QString name = cartridgeNameOf(*justFound, gba);
        if (!name.isEmpty())
            return name;
    }
    const BusTransfer read = gba ? busAccess().gbaRomRead : busAccess().gbRead;
    uint8_t header[kHeaderBytes] = {};
    if (read == nullptr || read(0, header, kHeaderBytes) != static_cast<int>(kHeaderBytes))
        return QString();
    InfoFindings found;
    if (gba && decodeGbaHeader(header, found.gba))
        found.kind = InfoFindings::GbaCartridge;
    else if (!gba && decodeGbHeader(header, found.gb))
        found.kind = InfoFindings::GbCartridge;
    return cartridgeNameOf(found, gba);
}
