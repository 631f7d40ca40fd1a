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
// init frame. Both travel in one command-file write, select first: each
// write is a USB round trip, and the write's delivery tells whether the
// slot is ready.
int enterMode(uint8_t selectCode, uint8_t initGroup, void (*fillSlots)()) {
    uint8_t frames[2 * kFrameSize] = {};
    frames[kFrameGroupOffset] = GroupBoard;
    frames[kFrameCodeOffset] = selectCode;
    uint8_t *init = frames + kFrameSize;
    init[kFrameGroupOffset] = initGroup;
    init[kFrameCodeOffset] = CmdGbInit; // CmdGbaInit has the same code
    fillSlots();
    return sendFrames(frames, sizeof frames) != 0 ? static_cast<int>(kFrameSize) : 0;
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
        table.gbaRomReadOn = readGbaRomOn;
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
