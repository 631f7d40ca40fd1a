// The 512-byte command frame: layout, command codes and the check.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kFrameSize = 512;
inline constexpr uint8_t kFrameMarker = 0x5A;

// Field offsets common to every frame.
inline constexpr size_t kFrameMarkerOffset = 0;
inline constexpr size_t kFrameGroupOffset = 1;
inline constexpr size_t kFrameCodeOffset = 2;
inline constexpr size_t kFrameCheckOffset = 510; // CRC-16 high byte, then low byte
inline constexpr size_t kFrameCheckedBytes = 510;

// GB group: 16-bit bus address, value or length, up to 480 data bytes.
inline constexpr size_t kGbAddressOffset = 3;
inline constexpr size_t kGbValueOffset = 5;  // bus write value, or length low byte
inline constexpr size_t kGbLengthOffset = 5; // 16-bit little-endian
inline constexpr size_t kGbDataOffset = 7;
inline constexpr uint32_t kGbChunk = 480;

// GBA group: 32-bit address field, 16-bit length, up to 256 data bytes.
inline constexpr size_t kGbaAddressOffset = 4;
inline constexpr size_t kGbaLengthOffset = 8;
inline constexpr size_t kGbaDataOffset = 12;
inline constexpr uint32_t kGbaChunk = 256;
inline constexpr uint32_t kGbaReadChunk = 4096;

enum FrameGroup : uint8_t {
    GroupBoard = 0xF0,
    GroupGb = 0x02,
    GroupGba = 0x03,
};

enum FrameCode : uint8_t {
    // GroupBoard
    CmdSelectGb = 0x02,
    CmdSelectGba = 0x03,
    CmdGetWriteKey = 0x04,
    // GroupGb
    CmdGbInit = 0x01,
    CmdGbRamWrite = 0x0C,
    CmdGbBusWrite = 0x0D,
    CmdGbFlashWrite = 0x0E,
    CmdGbFlashWriteAlt = 0x0F,
    // GroupGba
    CmdGbaInit = 0x01,
    CmdGbaRomAddress = 0x06,
    CmdGbaSaveErase = 0x07,
    CmdGbaFlash64Read = 0x08,
    CmdGbaFlash128Read = 0x09,
    CmdGbaFlash64Write = 0x0A,
    CmdGbaFlash128Write = 0x0B,
    CmdGbaEeprom4kRead = 0x0C,
    CmdGbaEeprom64kRead = 0x0D,
    CmdGbaEeprom4kWrite = 0x0E,
    CmdGbaEeprom64kWrite = 0x0F,
    CmdGbaSramWrite = 0x10,
    CmdGbaSramRead = 0x11,
};

// CRC-16/XMODEM (poly 0x1021, init 0, no reflection, no final XOR).
uint16_t crc16Xmodem(const uint8_t *data, size_t len, uint16_t crc = 0);

// Marker and check of one frame, in place.
void stampFrame(uint8_t *frame);
// True when the frame's marker is 0x5A and its check matches bytes 0..509.
bool frameIsValid(const uint8_t *frame);

// Stamps every frame of buffer (len = 512 * n) and writes it to the board's
// command file in one create-always write. Returns len, or 0 on failure.
int sendFrames(uint8_t *buffer, uint32_t len);

// Bus writes held back to share a round trip. While held, writeGbBytes
// queues its frames instead of writing them; the next command write takes
// them in front of its own frames, in the order they were made, and any
// read first sends them on their own. A GB flash program request per bank
// is then one write with the bank select that precedes it.
void holdBusWrites();
// Ends the hold and sends whatever still waits. 1, or 0 when that failed.
int releaseBusWrites();
bool busWritesHeld();
// Queues len bytes of frames (len = 512 * n). Returns len.
int queueHeldFrames(const uint8_t *frames, uint32_t len);
// Sends the queued frames alone, if any. 1, or 0 when that failed.
int sendHeldFrames();
