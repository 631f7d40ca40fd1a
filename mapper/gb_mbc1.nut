// MBC1: up to 2 MiB of ROM in 128 banks of 16 KiB and up to 32 KiB of RAM in
// 4 banks of 8 KiB.
//
//   0x0000-0x1FFF  RAMG    0x0A enables the RAM, anything else disables it
//   0x2000-0x3FFF  BANK1   ROM bank bits 0-4; 0 reads as 1
//   0x4000-0x5FFF  BANK2   two bits: ROM bank bits 5-6, or the RAM bank in mode 1
//   0x6000-0x7FFF  MODE    0: BANK2 drives 0x4000-0x7FFF only
//                          1: BANK2 also drives 0x0000-0x3FFF and the RAM bank
//
// BANK1 cannot hold 0, so banks 0x20, 0x40 and 0x60 never appear at 0x4000
// (asking for them gives 0x21, 0x41, 0x61). In mode 1 the 0x0000-0x3FFF window
// shows bank BANK2 << 5, which is exactly those banks.

const ROM_BANK = 0x4000;
const RAM_BANK = 0x2000;
const ROM_MAX = 0x200000;
const RAM_MAX = 0x8000;

function fail(text) {
    throw "gb_mbc1: " + text;
}

function check_rom(size) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes of ROM: MBC1 addresses 16 KiB to 2 MiB");
}

function check_ram(size) {
    if (size <= 0 || size > RAM_MAX)
        fail(size + " bytes of RAM: MBC1 addresses at most 32 KiB");
}

// Maps bank b and returns the window it shows in.
function select_rom(h, bank) {
    if ((bank & 0x1F) == 0) {
        cpu_write(h, 0x6000, 0x01, 0x4000, bank >> 5);
        return 0x0000;
    }
    cpu_write(h, 0x6000, 0x00, 0x2000, bank & 0x1F, 0x4000, bank >> 5);
    return 0x4000;
}

function reset_banks(h) {
    cpu_write(h, 0x6000, 0x00, 0x4000, 0x00, 0x2000, 0x01);
}

function cpu_dump(h, size, unused) {
    check_rom(size);
    for (local pos = 0; pos < size; pos += ROM_BANK) {
        local window = select_rom(h, pos / ROM_BANK);
        cpu_read(h, window, size - pos < ROM_BANK ? size - pos : ROM_BANK);
    }
    reset_banks(h);
}

// Mode 1 lets BANK2 pick the RAM bank; RAMG is open only while the transfer
// lasts, so a cartridge pulled afterwards keeps its save.
function open_ram(h) {
    cpu_write(h, 0x6000, 0x01, 0x0000, 0x0A);
}

function close_ram(h) {
    cpu_write(h, 0x0000, 0x00, 0x4000, 0x00, 0x6000, 0x00);
}

function save_dump(h, size, unused) {
    check_ram(size);
    open_ram(h);
    for (local pos = 0; pos < size; pos += RAM_BANK) {
        cpu_write(h, 0x4000, pos / RAM_BANK);
        cpu_read(h, 0xA000, size - pos < RAM_BANK ? size - pos : RAM_BANK);
    }
    close_ram(h);
}

function save_write(h, size, unused) {
    check_ram(size);
    open_ram(h);
    for (local pos = 0; pos < size; pos += RAM_BANK) {
        cpu_write(h, 0x4000, pos / RAM_BANK);
        ram_write(h, 0xA000, size - pos < RAM_BANK ? size - pos : RAM_BANK);
    }
    close_ram(h);
}

// ---- Rewritable flash cartridges ---------------------------------------
// A byte-wide chip takes its unlock cycles at 0x555/0x2AA. A word-wide chip
// wired in byte mode sees every word address doubled: 0xAAA/0x555. The
// board's two program variants run the per-byte program sequence at one of
// those address pairs; rom_flash_cfg bit 0 picks the word-wide one.
flash_is16 <- 0; // remembered from cpu_erase for cpu_flash

// Chip erase: 0xF0 first, since a chip left in query mode ignores unlocks;
// then unlock, 0x80, unlock, 0x10. The chip then reads 0xFF at 0 when done.
function erase_chip(h, is16) {
    local a = is16 ? 0xAAA : 0x555;
    local b = is16 ? 0x555 : 0x2AA;
    cpu_write(h, 0x0000, 0xF0, a, 0xAA, b, 0x55, a, 0x80, a, 0xAA, b, 0x55, a, 0x10);
}

// Program data cycles in 0x4000-0x5FFF also load BANK2 and those in
// 0x6000-0x7FFF the mode, so beyond 512 KiB (where BANK2 drives ROM address
// lines) the bank would move under the write. Such images are refused.
const FLASH_MAX = 0x80000;

function check_flash(size) {
    if (size <= 0 || size > FLASH_MAX)
        fail(size + " bytes to flash: MBC1 banking keeps still for at most 512 KiB while programming; nothing was erased: a chip that is not blank never reads erased, so press Cancel (Ctrl+C in kavo-cli) to end the wait");
}

function cpu_erase(h, size, is16) {
    check_flash(size);
    ::flash_is16 = is16 ? 1 : 0;
    erase_chip(h, ::flash_is16);
}

function cpu_flash(h, size, unused) {
    check_flash(size);
    rom_flash_cfg(h, ::flash_is16);
    for (local pos = 0; pos < size; pos += ROM_BANK) {
        local bank = pos / ROM_BANK;
        local window = 0x0000;
        if (bank > 0) {
            // 0x3000 is BANK1 again on MBC1, but bank bit 8 on the MBC5-style
            // flash cartridges, which programming bank 0 writes data into.
            cpu_write(h, 0x6000, 0x00, 0x4000, 0x00, 0x3000, 0x00, 0x2000, bank);
            window = 0x4000;
        }
        rom_write(h, window, size - pos < ROM_BANK ? size - pos : ROM_BANK);
    }
    reset_banks(h);
}
