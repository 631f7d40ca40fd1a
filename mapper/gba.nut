// GBA cartridges. The ROM sits on a 16-bit bus whose address pins carry a
// halfword address (24 bits, so 32 MiB at most); the board takes that
// halfword address and streams the ROM from it. The save memory (SRAM, flash
// or EEPROM) is reached through the board's save routines, which the program
// has already chosen from the save type; here it is a plain byte range from 0.

const ROM_CHUNK = 0x100000; // the most one ROM read may move
const ROM_MAX = 0x2000000;  // 2^24 halfwords
const SAVE_MAX = 0x20000;   // 128 KiB, the largest flash save

function fail(text) {
    throw "gba: " + text;
}

function cpu_dump(h, size, unused) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes of ROM: 24 halfword address lines reach at most 32 MiB");
    for (local pos = 0; pos < size; pos += ROM_CHUNK)
        cpu_read(h, pos >> 1, size - pos < ROM_CHUNK ? size - pos : ROM_CHUNK);
}

// The save routines cut a request into what the board takes per command
// (4 KiB reads, 256-byte write frames, whole EEPROM blocks), so the whole
// save moves in one call. Flash saves arrive here already erased.
function check_save(size) {
    if (size <= 0 || size > SAVE_MAX)
        fail(size + " bytes of save: GBA saves hold 512 bytes to 128 KiB");
}

function save_dump(h, size, unused) {
    check_save(size);
    ram_read(h, 0, size);
}

function save_write(h, size, unused) {
    check_save(size);
    ram_write(h, 0, size);
}
