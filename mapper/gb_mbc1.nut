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
