// No memory controller: 32 KiB of ROM wired straight to 0x0000-0x7FFF and, on
// some boards, up to 8 KiB of RAM at 0xA000-0xBFFF with no enable register.
// Nothing here writes to 0x0000-0x7FFF: with no controller to take them,
// such writes would reach the ROM chip.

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
