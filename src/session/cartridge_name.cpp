#include "session/cartridge_name.h"

#include "device/cart_queries.h"
#include "worker/save_vault.h"

#include <cstdint>

namespace {

// Both systems' headers lie within the first 0x150 bytes.
constexpr uint32_t kHeaderBytes = 0x200;

} // namespace

CartridgeName cartridgeNameOf(const InfoFindings &found, bool gba) {
    if (gba &&
        (found.kind == InfoFindings::GbaCartridge || found.kind == InfoFindings::GbaWithoutDetail))
        return {found.gba.headerTitle.trimmed(),
                gbaCartridgeIdentity(found.gba.gameCodeBytes, found.gba.complementCheck)};
    if (!gba && found.kind == InfoFindings::GbCartridge)
        return {found.gb.title.trimmed(),
                gbCartridgeIdentity(found.gb.headerChecksum, found.gb.globalChecksum)};
    return {};
}

CartridgeName cartridgeNameForBackup(bool gba, const InfoFindings *justFound) {
    if (justFound != nullptr) {
        const CartridgeName name = cartridgeNameOf(*justFound, gba);
        if (!name.identity.isEmpty())
            return name;
    }
    uint8_t header[kHeaderBytes] = {};
    if (readCartridgeStart(gba, header, kHeaderBytes) != static_cast<int>(kHeaderBytes))
        return {};
    InfoFindings found;
    if (gba && decodeGbaHeader(header, found.gba))
        found.kind = InfoFindings::GbaCartridge;
    else if (!gba && decodeGbHeader(header, found.gb))
        found.kind = InfoFindings::GbCartridge;
    return cartridgeNameOf(found, gba);
}
