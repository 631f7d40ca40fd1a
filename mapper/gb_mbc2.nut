// MBC2: up to 256 KiB of ROM in 16 banks of 16 KiB, and 512 cells of 4-bit
// RAM inside the controller at 0xA000-0xA1FF. The save image holds one byte
// per cell; only the low nibble is stored, the high nibble reads back open bus.
//
// Both registers share 0x0000-0x3FFF and are told apart by address bit 8:
//   bit 8 clear (0x0000)  RAMG   0x0A enables the RAM
//   bit 8 set   (0x2100)  ROMB   ROM bank bits 0-3; 0 reads as 1

const ROM_BANK = 0x4000;
const ROM_MAX = 0x40000;
const RAM_CELLS = 512;

// Only the low nibble of a cell is kept, so the read-back that ends a save
// write compares those bits alone.
save_compare_mask <- 0x0F;

function fail(text) {
    throw "gb_mbc2: " + text;
}

function check_rom(size) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes of ROM: MBC2 addresses 16 KiB to 256 KiB");
}

function check_ram(size) {
    if (size != RAM_CELLS)
        fail(size + " bytes of RAM: MBC2 has exactly 512 cells; choose 512 B");
}

function cpu_dump(h, size, unused) {
    check_rom(size);
    // Bank 0 is fixed at 0x0000; ROMB cannot select it.
    cpu_read(h, 0x0000, size < ROM_BANK ? size : ROM_BANK);
    for (local pos = ROM_BANK; pos < size; pos += ROM_BANK) {
        cpu_write(h, 0x2100, pos / ROM_BANK);
        cpu_read(h, 0x4000, size - pos < ROM_BANK ? size - pos : ROM_BANK);
    }
    cpu_write(h, 0x2100, 0x01);
}

function save_dump(h, size, unused) {
    check_ram(size);
    cpu_write(h, 0x0000, 0x0A);
    cpu_read(h, 0xA000, RAM_CELLS);
    cpu_write(h, 0x0000, 0x00);
}

function save_write(h, size, unused) {
    check_ram(size);
    cpu_write(h, 0x0000, 0x0A);
    ram_write(h, 0xA000, RAM_CELLS);
    cpu_write(h, 0x0000, 0x00);
}
