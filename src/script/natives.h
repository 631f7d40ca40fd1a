// The functions a mapper script calls to reach the cartridge. Each moves
// bytes between a bus routine and the operation's buffer at its running
// position `transferred`, and reports progress after every transfer.
#pragma once

#include <squirrel.h>

// Bound as cpu_read: GB/GBC bus read (16-bit address and length) and GBA
// ROM read (32-bit, at most 1 MiB per call).
SQInteger nativeGbCpuRead(HSQUIRRELVM vm);
SQInteger nativeGbaCpuRead(HSQUIRRELVM vm);
// Bound as cpu_write: up to eight address/value pairs in one batch.
SQInteger nativeCpuWrite(HSQUIRRELVM vm);
// Bound as ram_read: GBA save read through the current save mode.
SQInteger nativeRamRead(HSQUIRRELVM vm);
// Bound as ram_write: GB/GBC save RAM write and GBA save write.
SQInteger nativeGbRamWrite(HSQUIRRELVM vm);
SQInteger nativeGbaRamWrite(HSQUIRRELVM vm);
// Bound as ram_erase: starts a GBA flash-save chip erase, does not wait.
SQInteger nativeRamErase(HSQUIRRELVM vm);
// Bound as rom_write: GB/GBC flash programming.
SQInteger nativeRomWrite(HSQUIRRELVM vm);
// Bound as rom_flash_cfg: bit 0 chooses the flash write command variant.
SQInteger nativeRomFlashCfg(HSQUIRRELVM vm);
