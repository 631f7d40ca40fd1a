// MBC5: up to 8 MiB of ROM in 512 banks of 16 KiB and up to 128 KiB of RAM in
// 16 banks of 8 KiB. Also the banking most GB flash cartridges follow.
//
//   0x0000-0x1FFF  RAMG   0x0A enables the RAM, anything else disables it
//   0x2000-0x2FFF  ROMB0  ROM bank bits 0-7 for 0x4000-0x7FFF (bank 0 is selectable)
//   0x3000-0x3FFF  ROMB1  ROM bank bit 8
//   0x4000-0x5FFF  RAMB   RAM bank bits 0-3 for 0xA000-0xBFFF

const ROM_BANK = 0x4000;
const RAM_BANK = 0x2000;
const ROM_MAX = 0x800000;
const RAM_MAX = 0x20000;

function fail(text) {
    throw "gb_mbc5: " + text;
}

function check_rom(size) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes of ROM: MBC5 addresses 16 KiB to 8 MiB");
}

function check_ram(size) {
    if (size <= 0 || size > RAM_MAX)
        fail(size + " bytes of RAM: MBC5 addresses at most 128 KiB");
}

// Bank b appears at 0x4000 for every b, bank 0 included. ROMB0 is written
// last: the camera cartridge's controller banks like MBC5 (6 ROM bank bits,
// bank 0 selectable, 16 RAM banks) but decodes its ROM bank register over all
// of 0x2000-0x3FFF, so the ROMB1 write would otherwise select bank 0 there.
function select_rom(h, bank) {
    cpu_write(h, 0x3000, (bank >> 8) & 0x01, 0x2000, bank & 0xFF);
}

function cpu_dump(h, size, unused) {
    check_rom(size);
    for (local pos = 0; pos < size; pos += ROM_BANK) {
        select_rom(h, pos / ROM_BANK);
        local len = size - pos < ROM_BANK ? size - pos : ROM_BANK;
        cpu_read(h, 0x4000, len);
    }
    select_rom(h, 1); // the power-on mapping
}

// RAMG opened together with RAM bank 0 in one bus write: one round trip.
function open_ram(h) {
    cpu_write(h, 0x0000, 0x0A, 0x4000, 0x00);
}

// Each 8 KiB bank in one transfer, with RAMG open only while it lasts: a
// cartridge left enabled can lose bytes to bus noise when it is pulled.
function save_dump(h, size, unused) {
    check_ram(size);
    open_ram(h);
    for (local pos = 0; pos < size; pos += RAM_BANK) {
        if (pos > 0)
            cpu_write(h, 0x4000, pos / RAM_BANK);
        cpu_read(h, 0xA000, size - pos < RAM_BANK ? size - pos : RAM_BANK);
    }
    cpu_write(h, 0x4000, 0x00, 0x0000, 0x00);
}

function save_write(h, size, unused) {
    check_ram(size);
    open_ram(h);
    for (local pos = 0; pos < size; pos += RAM_BANK) {
        if (pos > 0)
            cpu_write(h, 0x4000, pos / RAM_BANK);
        ram_write(h, 0xA000, size - pos < RAM_BANK ? size - pos : RAM_BANK);
    }
    cpu_write(h, 0x4000, 0x00, 0x0000, 0x00);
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

// A size the controller cannot address is refused here, before anything is
// erased, and again by cpu_flash.
function cpu_erase(h, size, is16) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes to flash: MBC5 addresses 16 KiB to 8 MiB; nothing was erased: a chip that is not blank never reads erased, so press Cancel (Ctrl+C in kavo-cli) to end the wait");
    ::flash_is16 = is16 ? 1 : 0;
    erase_chip(h, ::flash_is16);
}

// Bank 0 through its fixed window; data cycles there also hit ROMB0/ROMB1,
// which only steer 0x4000-0x7FFF and are set again before the next bank.
function cpu_flash(h, size, unused) {
    check_rom(size);
    rom_flash_cfg(h, ::flash_is16);
    for (local pos = 0; pos < size; pos += ROM_BANK) {
        local window = 0x0000;
        if (pos > 0) {
            select_rom(h, pos / ROM_BANK);
            window = 0x4000;
        }
        rom_write(h, window, size - pos < ROM_BANK ? size - pos : ROM_BANK);
    }
    select_rom(h, 1);
}
