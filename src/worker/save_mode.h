// Which bus routines a GBA run reads and writes its save with.
#pragma once

#include <cstdint>

// The device's SaveMode for a GBA save type (cart/gba_save_type.h) and size
// in bytes, or -1 when the pair names no mode (the SRAM routines the mode
// entry installs then stay).
int saveModeFor(int gbaRamType, uint32_t ramSize);
