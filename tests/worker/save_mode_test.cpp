/*
 * Runs a table of save type and size pairs through saveModeFor and expects the matching mode, or
 * -1 for a pair that has none.
 */
#include "cart/gba_save_type.h"
#include "device/bus_access.h"
#include "worker/save_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveModeFor, MapsTypeAndSize) {
    struct Case {
        int type;
        uint32_t size;
        int mode;
    };
    // SRAM keeps its mode even at size 0; for flash the size decides, so 65536 and 131072 give
    // different modes and 32768 gives -1.
    const Case cases[] = {
        {GbaSaveSram, 32768, SaveSram},
        {GbaSaveSram, 0, SaveSram},
        {GbaSaveFlash, 65536, SaveFlash64k},
        {GbaSaveFlash, 131072, SaveFlash128k},
        {GbaSaveFlash, 32768, -1},
        {GbaSaveEeprom, 512, SaveEeprom4k},
        {GbaSaveEeprom, 8192, SaveEeprom64k},
        {GbaSaveEeprom, 65536, -1},
        {3, 512, -1},
        {-1, 512, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(saveModeFor(c.type, c.size), c.mode) << c.type << "/" << c.size;
    }
}

} // namespace
