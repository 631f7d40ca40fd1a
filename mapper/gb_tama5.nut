// TAMA5: up to 512 KiB of ROM in banks of 16 KiB. Its registers are reached
// four bits at a time through two addresses:
//
//   0xA001  register number to write next
//   0xA000  its value (low nibble)
//
//   register 0x00  ROM bank bits 0-3 (address lines 14-17)
//   register 0x01  ROM bank bit 4    (address line 18)
//
// The controller takes register writes only after 0x0A has been written to
// 0xA001; the unlock is repeated before every bank switch so a controller that
// dropped it (power glitch, a previous reader) is picked up again.
//
// The save is 32 bytes inside the controller, read back one nibble at a time
// through a handshake that has to look at the answers. A script only moves
// whole reads into the transfer buffer and never sees a byte, so it cannot run
// that handshake: the save functions refuse rather than write a wrong file.

const ROM_BANK = 0x4000;
const ROM_MAX = 0x80000;

function fail(text) {
    throw "gb_tama5: " + text;
}

function select_rom(h, bank) {
    cpu_write(h, 0xA001, 0x0A,
              0xA001, 0x00, 0xA000, bank & 0x0F,
              0xA001, 0x01, 0xA000, (bank >> 4) & 0x01);
}

function cpu_dump(h, size, unused) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes of ROM: TAMA5 addresses 16 KiB to 512 KiB");
    cpu_read(h, 0x0000, size < ROM_BANK ? size : ROM_BANK);
    for (local pos = ROM_BANK; pos < size; pos += ROM_BANK) {
        select_rom(h, pos / ROM_BANK);
        cpu_read(h, 0x4000, size - pos < ROM_BANK ? size - pos : ROM_BANK);
    }
    select_rom(h, 1);
}

function save_dump(h, size, unused) {
    fail("the save sits behind the controller's nibble handshake that this board cannot read; no file was written");
}

function save_write(h, size, unused) {
    fail("the save sits behind the controller's nibble handshake that this board cannot drive; the cartridge is unchanged");
}
