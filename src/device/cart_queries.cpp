/*
 * Builds small cartridge queries out of the bus routines. ROM and GB requests go through the table
 * that mode entry fills, and return 0 while their slot is null. Save requests call the SRAM and
 * EEPROM transfers directly, so the selected save mode neither affects them nor is changed by
 * them.
 */
#include "device/cart_queries.h"

#include "device/bus_access.h"
#include "device/transfers.h"
#include "device/write_cipher.h"

namespace {

constexpr uint32_t kCfiQueryCommand = 0x98;
constexpr uint32_t kReadArrayCommand = 0xF0;

// The flash save's command addresses and codes on the save bus.
constexpr uint32_t kFlashUnlockA = 0x5555;
constexpr uint32_t kFlashUnlockB = 0x2AAA;
constexpr uint8_t kFlashUnlockFirst = 0xAA;
constexpr uint8_t kFlashUnlockSecond = 0x55;
constexpr uint8_t kFlashIdentify = 0x90;
constexpr uint8_t kFlashReadArray = 0xF0;

constexpr uint32_t kEeprom4kBytes = 512;
constexpr uint32_t kEeprom64kBytes = 8192;

// The key block's length; its first 8 bytes key the cipher.
constexpr uint32_t kKeyBlockSize = 16;

// The chip accepts a command only after both unlock writes, in this order. The && chain stops at
// the first write that fails, so no command follows a broken unlock.
int flashCommand(uint8_t command) {
    return writeGbaSaveByte(kFlashUnlockA, kFlashUnlockFirst) &&
           writeGbaSaveByte(kFlashUnlockB, kFlashUnlockSecond) &&
           writeGbaSaveByte(kFlashUnlockA, command);
}

} // namespace

int readCartridgeStart(bool gba, uint8_t *dst, uint32_t len) {
    const BusTransfer read = gba ? busAccess().gbaRomRead : busAccess().gbRead;
    return read != nullptr ? read(0, dst, len) : 0;
}

int readGbBusByte(uint32_t address, uint8_t &value) {
    const BusTransfer read = busAccess().gbRead;
    return read != nullptr && read(address, &value, 1) == 1 ? 1 : 0;
}

int queryGbFlashChip(uint32_t commandAddress, uint8_t *answer, uint32_t len) {
    const BusAccessTable &bus = busAccess();
    uint32_t address = commandAddress;
    uint32_t value = kCfiQueryCommand;
    if (bus.gbWrite == nullptr || bus.gbRead == nullptr || bus.gbWrite(&address, &value, 1) == 0)
        return 0;
    // The count is kept while the chip is reset, and the result of that reset write is not
    // checked.
    const int got = bus.gbRead(0, answer, len);
    // Left in query mode, the chip would answer every later read with its
    // query table instead of the cartridge's data.
    address = 0;
    value = kReadArrayCommand;
    bus.gbWrite(&address, &value, 1);
    return got;
}

int readGbaRomAt(uint32_t byteAddress, uint8_t *dst, uint32_t len) {
    const BusTransfer read = busAccess().gbaRomRead;
    // Halving turns byte address 0x100 into halfword 0x80. An odd address loses its low bit, so
    // 0x101 reads from the same place.
    return read != nullptr ? read(byteAddress >> 1, dst, len) : 0;
}

// The buffers must hold 512 and 8192 bytes. If the narrow read falls short, the wide one is not
// attempted and wide stays untouched.
int readGbaEepromPair(uint8_t *narrow, uint8_t *wide) {
    return readGbaEeprom4k(0, narrow, kEeprom4kBytes) == static_cast<int>(kEeprom4kBytes) &&
                   readGbaEeprom64k(0, wide, kEeprom64kBytes) == static_cast<int>(kEeprom64kBytes)
               ? 1
               : 0;
}

int readGbaSaveBytes(uint32_t address, uint8_t *dst, uint32_t len) {
    return readGbaSram(address, dst, len) == static_cast<int>(len) ? 1 : 0;
}

int writeGbaSaveByte(uint32_t address, uint8_t value) {
    return writeGbaSram(address, &value, 1) != 0 ? 1 : 0;
}

// Afterwards the chip still answers with its identification instead of save data, until
// leaveGbaFlashId() sends the read-array command. That holds too when the command went through but
// the read failed.
int readGbaFlashId(uint8_t id[2]) {
    return flashCommand(kFlashIdentify) && readGbaSaveBytes(0, id, 2) ? 1 : 0;
}

int leaveGbaFlashId(uint8_t array[2]) {
    return flashCommand(kFlashReadArray) && readGbaSaveBytes(0, array, 2) ? 1 : 0;
}

int loadWriteKey() {
    uint8_t block[kKeyBlockSize] = {};
    if (requestWriteKey(block, sizeof block) == 0)
        return 0;
    // Reached only after the board answered, so the zeroed block never replaces a working key.
    setWriteKey(block);
    return 1;
}
