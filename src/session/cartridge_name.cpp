/*
 * Turns findings already read into a title and an identity, taking only the half that matches the
 * requested system.
 */
#include "session/cartridge_name.h"

#include "worker/save_vault.h"

CartridgeName cartridgeNameOf(const InfoFindings &found, bool gba) {
    if (gba &&
        (found.kind == InfoFindings::GbaCartridge || found.kind == InfoFindings::GbaWithoutDetail))
        return {found.gba.headerTitle.trimmed(),
                gbaCartridgeIdentity(found.gba.gameCodeBytes, found.gba.complementCheck)};
    // The global checksum counts here, though sameCartridge does not compare it.
    if (!gba && found.kind == InfoFindings::GbCartridge)
        return {found.gb.title.trimmed(),
                gbCartridgeIdentity(found.gb.headerChecksum, found.gb.globalChecksum)};
    return {};
}
