#include "worker/save_mode.h"

#include "cart/gba_save_type.h"
#include "device/bus_access.h"

int saveModeFor(int gbaRamType, uint32_t ramSize) {
    switch (gbaRamType) {
    case GbaSaveSram: // whatever its size
        return SaveSram;
    case GbaSaveFlash: // one 64 KB chip, or two banks of it
        if (ramSize == 65536) {
            return SaveFlash64k;
        }
        if (ramSize == 131072) {
            return SaveFlash128k;
        }
        return -1;
    case GbaSaveEeprom: // 4 Kbit or 64 Kbit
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
