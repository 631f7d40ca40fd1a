// The two bus modes and the routine table that they fill.
#include "device/bus_access.h"

#include "device/frames.h"
#include "device/transfers.h"

BusAccessTable &busAccess() {
    static BusAccessTable table;
    return table;
}

namespace {

// The board switches bus on the select frame and powers the slot up on the
// init frame; only the init frame's delivery tells whether it is ready.
int enterMode(uint8_t selectCode, uint8_t initGroup, void (*fillSlots)()) {
    uint8_t frame[kFrameSize] = {};
    frame[kFrameGroupOffset] = GroupBoard;
    frame[kFrameCodeOffset] = selectCode;
    (void)sendFrames(frame, kFrameSize);
    fillSlots();
    frame[kFrameGroupOffset] = initGroup;
    frame[kFrameCodeOffset] = CmdGbInit; // CmdGbaInit has the same code
    return sendFrames(frame, kFrameSize);
}

} // namespace

int enterGbMode() {
    static_assert(CmdGbInit == CmdGbaInit, "both init commands share one code");
    return enterMode(CmdSelectGb, GroupGb, [] {
        BusAccessTable &table = busAccess();
        table.gbRead = readGbBus;
        table.gbWrite = writeGbBytes;
        table.gbRamWrite = writeGbRam;
        table.gbFlashWrite = writeGbFlash;
    });
}

int enterGbaMode() {
    return enterMode(CmdSelectGba, GroupGba, [] {
        BusAccessTable &table = busAccess();
        table.gbaRomRead = readGbaRom;
        table.gbaSaveRead = readGbaSram;
        table.gbaSaveWrite = writeGbaSram;
    });
}

int selectSaveMode(int mode) {
    struct Pair {
        BusTransfer read;
        BusConstTransfer write;
    };
    // Indexed by SaveMode.
    static const Pair kPairs[] = {
        {readGbaSram, writeGbaSram},           // SaveSram
        {readGbaFlash64k, writeGbaFlash64k},   // SaveFlash64k
        {readGbaFlash128k, writeGbaFlash128k}, // SaveFlash128k
        {readGbaEeprom4k, writeGbaEeprom4k},   // SaveEeprom4k
        {readGbaEeprom64k, writeGbaEeprom64k}, // SaveEeprom64k
    };
    if (mode < SaveSram || mode > SaveEeprom64k) {
        return 0;
    }
    busAccess().gbaSaveRead = kPairs[mode].read;
    busAccess().gbaSaveWrite = kPairs[mode].write;
    return 0;
}

int selectFlashVariant(int flag) {
    busAccess().gbFlashWrite = flag != 0 ? writeGbFlashAlt : writeGbFlash;
    return 0;
}

int saveModeFor(int gbaRamType, uint32_t ramSize) {
    switch (gbaRamType) {
    case 0: // SRAM, whatever its size
        return SaveSram;
    case 1: // FLASH: one 64 KB chip, or two banks of it
        if (ramSize == 65536) {
            return SaveFlash64k;
        }
        if (ramSize == 131072) {
            return SaveFlash128k;
        }
        return -1;
    case 2: // EEPROM: 4 Kbit or 64 Kbit
        if (ramSize == 512) {
            return SaveEeprom4k;
        }
        if (ramSize == 8192) {
            return SaveEeprom64k;
        }
        return -1;
    default:
        return -1;
    }
}
