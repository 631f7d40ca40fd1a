// MBC7: up to 2 MiB of ROM in banks of 16 KiB, an accelerometer and a serial
// EEPROM (93LC56) for the save, both behind 0xA000-0xAFFF.
//
//   0x0000-0x1FFF  RAMG1  0x0A, and
//   0x4000-0x5FFF  RAMG2  0x40: both needed before 0xA000 answers
//   0x2000-0x3FFF  ROMB   ROM bank for 0x4000-0x7FFF
//
// The EEPROM is clocked one bit at a time through 0xA080 and answers on a data
// line that has to be sampled between clocks. A script only moves whole reads
// into the transfer buffer and never sees a byte, so it cannot run that
// protocol: the save functions refuse rather than write a wrong file.

const ROM_BANK = 0x4000;
const ROM_MAX = 0x200000;

function fail(text) {
    throw "gb_mbc7: " + text;
}

function cpu_dump(h, size, unused) {
    if (size <= 0 || size > ROM_MAX)
        fail(size + " bytes of ROM: MBC7 addresses 16 KiB to 2 MiB");
    cpu_read(h, 0x0000, size < ROM_BANK ? size : ROM_BANK);
    for (local pos = ROM_BANK; pos < size; pos += ROM_BANK) {
        cpu_write(h, 0x2000, pos / ROM_BANK);
        cpu_read(h, 0x4000, size - pos < ROM_BANK ? size - pos : ROM_BANK);
    }
    cpu_write(h, 0x2000, 0x01);
}

function save_dump(h, size, unused) {
    fail("the save sits in a serial EEPROM that this board cannot read; no file was written");
}

function save_write(h, size, unused) {
    fail("the save sits in a serial EEPROM that this board cannot program; the cartridge is unchanged");
}
