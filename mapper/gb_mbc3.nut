// MBC3 (and MBC30): up to 4 MiB of ROM in banks of 16 KiB and up to 64 KiB of
// RAM in banks of 8 KiB, plus a clock whose registers share the RAM window.
// MBC3 decodes 7 ROM bank bits and 2 RAM bank bits; MBC30 one more of each.
//
//   0x0000-0x1FFF  RAMG   0x0A enables RAM and clock
//   0x2000-0x3FFF  ROMB   ROM bank for 0x4000-0x7FFF; 0 reads as 1
//   0x4000-0x5FFF  RAMB   0x00-0x07 RAM bank; 0x08-0x0C map a clock register instead
//   0x6000-0x7FFF  latch  0 then 1 copies the clock into its registers
//
// save_dump and save_write move the RAM banks; clock_dump and clock_write the
// five clock registers (types 0Fh/10h), which travel in the buffer after the
// RAM image: seconds, minutes, hours, day bits 0-7, day-high (bit 0 day bit 8,
// bit 6 halt, bit 7 day carry).

const ROM_BANK = 0x4000;
const RAM_BANK = 0x2000;
const ROM_MAX = 0x400000;
const RAM_MAX = 0x10000;
const CLOCK_FIRST = 0x08; // RAMB value of the seconds register
const CLOCK_REGISTERS = 5;
const CLOCK_HALT = 0x40;  // day-high bit 6

function fail(text) {
    throw "gb_mbc3: " + text;
}

function check_rom(size) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes of ROM: MBC3 addresses 16 KiB to 4 MiB");
}

function check_ram(size) {
    if (size <= 0 || size > RAM_MAX)
        fail(size + " bytes of RAM: MBC3 addresses at most 64 KiB");
}

// Returns the window that shows bank b: ROMB maps 0 to 1, so bank 0 is read
// where it is fixed. 0x3000 is cleared first: on MBC3 it is ROMB again and
// the 0x2000 write follows, but MBC5-style flash cartridges keep bank bit 8
// there, and programming bank 0 writes data into it.
function select_rom(h, bank) {
    if (bank == 0)
        return 0x0000;
    cpu_write(h, 0x3000, 0x00, 0x2000, bank & 0xFF);
    return 0x4000;
}

function cpu_dump(h, size, unused) {
    check_rom(size);
    for (local pos = 0; pos < size; pos += ROM_BANK) {
        local window = select_rom(h, pos / ROM_BANK);
        cpu_read(h, window, size - pos < ROM_BANK ? size - pos : ROM_BANK);
    }
    cpu_write(h, 0x2000, 0x01);
}

// RAMG opened together with RAM bank 0 in one bus write: one round trip.
function open_ram(h) {
    cpu_write(h, 0x0000, 0x0A, 0x4000, 0x00);
}

// RAMG is open only while the transfer lasts, and RAMB is left on a RAM bank
// (never a clock register) so the next access sees RAM.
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

// Reading the registers needs a latch first: writing 0 then 1 to 0x6000
// copies the running clock into them, all five at one instant.
function clock_dump(h, unused1, unused2) {
    cpu_write(h, 0x0000, 0x0A, 0x6000, 0x00, 0x6000, 0x01);
    for (local r = 0; r < CLOCK_REGISTERS; r++) {
        cpu_write(h, 0x4000, CLOCK_FIRST + r);
        cpu_read(h, 0xA000, 1);
    }
    cpu_write(h, 0x4000, 0x00, 0x0000, 0x00);
}

// The clock is halted while its registers are set, so that no carry from a
// second ticking over lands between two of them; day-high, written last,
// brings back the halt state the buffer holds.
function clock_write(h, unused1, unused2) {
    cpu_write(h, 0x0000, 0x0A, 0x4000, CLOCK_FIRST + 4, 0xA000, CLOCK_HALT);
    for (local r = 0; r < CLOCK_REGISTERS; r++) {
        cpu_write(h, 0x4000, CLOCK_FIRST + r);
        ram_write(h, 0xA000, 1);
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

function cpu_erase(h, size, is16) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes to flash: MBC3 addresses 16 KiB to 4 MiB; nothing was erased: a chip that is not blank never reads erased, so press Cancel (Ctrl+C in kavo-cli) to end the wait");
    ::flash_is16 = is16 ? 1 : 0;
    erase_chip(h, ::flash_is16);
}

// Data cycles in 0x4000-0x7FFF also land in RAMB and the clock latch, which
// do not steer the ROM; bank 0 goes through its fixed window.
function cpu_flash(h, size, unused) {
    check_rom(size);
    rom_flash_cfg(h, ::flash_is16);
    for (local pos = 0; pos < size; pos += ROM_BANK) {
        local window = select_rom(h, pos / ROM_BANK);
        rom_write(h, window, size - pos < ROM_BANK ? size - pos : ROM_BANK);
    }
    cpu_write(h, 0x2000, 0x01);
}
