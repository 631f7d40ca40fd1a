// Command frames: the marker, the CRC-16/XMODEM check and the one-write send.
#include "device/frames.h"

#include "device/device_link.h"

#include <array>

namespace {

// The byte-wise table of the polynomial 0x1021, most significant bit first:
// entry n is the CRC register after shifting n in from the top.
constexpr std::array<uint16_t, 256> makeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t crc = n << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
        table[n] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = makeCrcTable();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[255] == 0x1EF0, "CRC-16/XMODEM table");

} // namespace

uint16_t crc16Xmodem(const uint8_t *data, size_t len, uint16_t crc) {
    for (size_t i = 0; i < len; ++i) {
        crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    }
    return crc;
}

void stampFrame(uint8_t *frame) {
    frame[kFrameMarkerOffset] = kFrameMarker;
    const uint16_t check = crc16Xmodem(frame, kFrameCheckedBytes);
    // The board reads the check high byte first.
    frame[kFrameCheckOffset] = static_cast<uint8_t>(check >> 8);
    frame[kFrameCheckOffset + 1] = static_cast<uint8_t>(check & 0xFF);
}

bool frameIsValid(const uint8_t *frame) {
    if (frame[kFrameMarkerOffset] != kFrameMarker) {
        return false;
    }
    const uint16_t check = crc16Xmodem(frame, kFrameCheckedBytes);
    return frame[kFrameCheckOffset] == (check >> 8) &&
           frame[kFrameCheckOffset + 1] == (check & 0xFF);
}

int sendFrames(uint8_t *buffer, uint32_t len) {
    for (uint32_t start = 0; start + kFrameSize <= len; start += kFrameSize) {
        stampFrame(buffer + start);
    }
    char path[256];
    channelPath(path, kCommandFile);
    return writeWholeFile(path, buffer, len);
}
