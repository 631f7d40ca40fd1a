// No memory controller: 32 KiB of ROM wired straight to 0x0000-0x7FFF and, on
// some boards, up to 8 KiB of RAM at 0xA000-0xBFFF with no enable register.
// Dumps and save transfers write nothing to 0x0000-0x7FFF: with no
// controller to take them, such writes reach the ROM chip. Only a flash
// cartridge of this shape is meant to see them.

const ROM_MAX = 0x8000;
const RAM_MAX = 0x2000;

function fail(text) {
    throw "gb_mbc0: " + text;
}

function cpu_dump(h, size, unused) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes of ROM: without a memory controller a cartridge holds at most 32 KiB");
    cpu_read(h, 0x0000, size);
}

function check_ram(size) {
    if (size <= 0 || size > RAM_MAX)
        fail(size + " bytes of RAM: without a memory controller at most 8 KiB are mapped");
}

function save_dump(h, size, unused) {
    check_ram(size);
    cpu_read(h, 0xA000, size);
}

function save_write(h, size, unused) {
    check_ram(size);
    ram_write(h, 0xA000, size);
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
        fail(size + " bytes to flash: without a memory controller at most 32 KiB are mapped; nothing was erased: a chip that is not blank never reads erased, so press Cancel (Ctrl+C in kavo-cli) to end the wait");
    ::flash_is16 = is16 ? 1 : 0;
    erase_chip(h, ::flash_is16);
}

// Flash cartridges of this size often still carry an MBC5-style bank
// register on the shared write strobe: the data written to 0x2000-0x3FFF
// lands in it. So the upper 16 KiB go in only after bank 1 is mapped again;
// a chip without the register ignores those two writes in read mode.
function cpu_flash(h, size, unused) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes to flash: without a memory controller at most 32 KiB are mapped");
    rom_flash_cfg(h, ::flash_is16);
    rom_write(h, 0x0000, size < 0x4000 ? size : 0x4000);
    if (size > 0x4000) {
        cpu_write(h, 0x2000, 0x01, 0x3000, 0x00);
        rom_write(h, 0x4000, size - 0x4000);
    }
}
