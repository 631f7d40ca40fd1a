// Requests cut into command frames, and the reads that answer them.
#include "device/transfers.h"

#include "device/device_link.h"
#include "device/frames.h"
#include "device/little_endian.h"
#include "device/write_cipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kEepromBlock = 512; // the EEPROM takes a block as two 256-byte frames
constexpr uint32_t kEepromHalf = 256;

// How the address of a chunked write lands in its frame.
enum class AddressField {
    Gb16,  // bus address, offsets 3-4
    Gba16, // save address bits 0-15, offsets 4-5
    Gba24, // save address bits 0-23, offsets 4-6: bits 16-23 pick the flash bank
};

// Cuts src into frames of chunk bytes each, sends them in one write and
// returns its result; a length of 0 writes an empty command file.
int sendChunked(uint8_t group, uint8_t code, AddressField field, uint32_t address,
                const uint8_t *src, uint32_t len, bool encipherHeads) {
    if (src == nullptr && len != 0) {
        return 0;
    }
    const bool gb = field == AddressField::Gb16;
    const uint32_t chunk = gb ? kGbChunk : kGbaChunk;
    const size_t frames = (static_cast<size_t>(len) + chunk - 1) / chunk;
    std::vector<uint8_t> buffer(frames * kFrameSize, 0);
    for (size_t k = 0; k < frames; ++k) {
        uint8_t *frame = buffer.data() + k * kFrameSize;
        const uint32_t done = static_cast<uint32_t>(k) * chunk;
        const uint32_t size = std::min(chunk, len - done);
        const uint32_t at = address + done;
        frame[kFrameGroupOffset] = group;
        frame[kFrameCodeOffset] = code;
        uint8_t *data;
        if (gb) {
            putLe16(frame + kGbAddressOffset, at);
            putLe16(frame + kGbLengthOffset, size);
            data = frame + kGbDataOffset;
        } else {
            if (field == AddressField::Gba24) {
                putLe24(frame + kGbaAddressOffset, at);
            } else {
                putLe16(frame + kGbaAddressOffset, at);
            }
            putLe16(frame + kGbaLengthOffset, size);
            data = frame + kGbaDataOffset;
        }
        std::memcpy(data, src + done, size);
        if (encipherHeads) {
            // The flash cartridge deciphers each chunk's head on its own; a
            // chunk shorter than a block is padded with the frame's zeros.
            encipherBlock(data);
        }
    }
    return sendFrames(buffer.data(), static_cast<uint32_t>(buffer.size()));
}

// One read command per 4096 bytes; the reply file then holds that chunk.
int readSaveChunked(uint8_t code, uint32_t address, uint8_t *dst, uint32_t len) {
    if (len == 0 || dst == nullptr) {
        return 0;
    }
    uint8_t frame[kFrameSize] = {};
    for (uint32_t done = 0; done < len;) {
        const uint32_t size = std::min(kGbaReadChunk, len - done);
        frame[kFrameGroupOffset] = GroupGba;
        frame[kFrameCodeOffset] = code;
        putLe24(frame + kGbaAddressOffset, address + done);
        putLe16(frame + kGbaLengthOffset, size);
        // A chunk that was not asked for, or not delivered whole, would
        // leave someone else's bytes in the save.
        if (sendFrames(frame, kFrameSize) == 0 ||
            readReply(0, dst + done, size) != static_cast<int>(size)) {
            return 0;
        }
        done += size;
    }
    return static_cast<int>(len);
}

int readEeprom(uint8_t code, uint32_t address, uint8_t *dst, uint32_t len) {
    uint8_t frame[kFrameSize] = {};
    frame[kFrameGroupOffset] = GroupGba;
    frame[kFrameCodeOffset] = code;
    putLe16(frame + kGbaAddressOffset, address);
    putLe16(frame + kGbaLengthOffset, len);
    // Without the command the reply file still holds an older answer.
    if (sendFrames(frame, kFrameSize) == 0) {
        return 0;
    }
    return readReply(0, dst, len);
}

int sendGbaSingle(uint8_t code, uint32_t address24) {
    uint8_t frame[kFrameSize] = {};
    frame[kFrameGroupOffset] = GroupGba;
    frame[kFrameCodeOffset] = code;
    putLe24(frame + kGbaAddressOffset, address24);
    return sendFrames(frame, kFrameSize);
}

} // namespace

int readGbBus(uint32_t offset, uint8_t *dst, uint32_t len) {
    // In GB mode the window's byte offset is the cartridge bus address.
    return readRomWindow(offset, dst, len);
}

int writeGbBytes(const uint32_t *addresses, const uint32_t *values, uint32_t count) {
    if (count != 0 && (addresses == nullptr || values == nullptr)) {
        return 0;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(count) * kFrameSize, 0);
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t *frame = buffer.data() + static_cast<size_t>(k) * kFrameSize;
        frame[kFrameGroupOffset] = GroupGb;
        frame[kFrameCodeOffset] = CmdGbBusWrite;
        putLe16(frame + kGbAddressOffset, addresses[k]);
        frame[kGbValueOffset] = static_cast<uint8_t>(values[k] & 0xFF);
    }
    if (busWritesHeld()) {
        return queueHeldFrames(buffer.data(), static_cast<uint32_t>(buffer.size()));
    }
    return sendFrames(buffer.data(), static_cast<uint32_t>(buffer.size()));
}

int writeGbRam(uint32_t address, const uint8_t *src, uint32_t len) {
    return sendChunked(GroupGb, CmdGbRamWrite, AddressField::Gb16, address, src, len, false);
}

int writeGbFlash(uint32_t address, const uint8_t *src, uint32_t len) {
    return sendChunked(GroupGb, CmdGbFlashWrite, AddressField::Gb16, address, src, len, true);
}

int writeGbFlashAlt(uint32_t address, const uint8_t *src, uint32_t len) {
    return sendChunked(GroupGb, CmdGbFlashWriteAlt, AddressField::Gb16, address, src, len, true);
}

int setGbaRomAddress(uint32_t address) {
    return sendGbaSingle(CmdGbaRomAddress, address);
}

int readGbaRom(uint32_t address, uint8_t *dst, uint32_t len) {
    // Without the new address the window still serves the previous one.
    if (setGbaRomAddress(address) == 0) {
        return 0;
    }
    return readRomWindow(0, dst, len);
}

int readGbaRomOn(uint32_t offset, uint8_t *dst, uint32_t len) {
    return readRomWindow(offset, dst, len);
}

int readGbaSram(uint32_t address, uint8_t *dst, uint32_t len) {
    return readSaveChunked(CmdGbaSramRead, address, dst, len);
}

int readGbaFlash64k(uint32_t address, uint8_t *dst, uint32_t len) {
    return readSaveChunked(CmdGbaFlash64Read, address, dst, len);
}

int readGbaFlash128k(uint32_t address, uint8_t *dst, uint32_t len) {
    return readSaveChunked(CmdGbaFlash128Read, address, dst, len);
}

int readGbaEeprom4k(uint32_t address, uint8_t *dst, uint32_t len) {
    return readEeprom(CmdGbaEeprom4kRead, address, dst, len);
}

int readGbaEeprom64k(uint32_t address, uint8_t *dst, uint32_t len) {
    return readEeprom(CmdGbaEeprom64kRead, address, dst, len);
}

int writeGbaSram(uint32_t address, const uint8_t *src, uint32_t len) {
    return sendChunked(GroupGba, CmdGbaSramWrite, AddressField::Gba16, address, src, len, false);
}

int writeGbaFlash64k(uint32_t address, const uint8_t *src, uint32_t len) {
    return sendChunked(GroupGba, CmdGbaFlash64Write, AddressField::Gba16, address, src, len, false);
}

int writeGbaFlash128k(uint32_t address, const uint8_t *src, uint32_t len) {
    return sendChunked(GroupGba, CmdGbaFlash128Write, AddressField::Gba24, address, src, len,
                       false);
}

int writeGbaEeprom4k(uint32_t address, const uint8_t *src, uint32_t len) {
    // The 4 Kbit EEPROM is always written whole, from its start.
    (void)address;
    if (len < kEepromBlock || src == nullptr) {
        return 0;
    }
    uint8_t frame[kFrameSize] = {};
    frame[kFrameGroupOffset] = GroupGba;
    frame[kFrameCodeOffset] = CmdGbaEeprom4kWrite;
    std::memcpy(frame + kGbaDataOffset, src, kEepromHalf);
    // Half an EEPROM written is a corrupted save: stop at the first failure.
    if (sendFrames(frame, kFrameSize) == 0) {
        return 0;
    }
    putLe24(frame + kGbaAddressOffset, kEepromHalf); // the whole 32-bit field: 256
    std::memcpy(frame + kGbaDataOffset, src + kEepromHalf, kEepromHalf);
    return sendFrames(frame, kFrameSize);
}

int writeGbaEeprom64k(uint32_t address, const uint8_t *src, uint32_t len) {
    if (len < kEepromBlock || src == nullptr) {
        return 0;
    }
    const uint64_t whole =
        (static_cast<uint64_t>(len) + kEepromBlock - 1) / kEepromBlock * kEepromBlock;
    uint8_t frame[kFrameSize] = {};
    for (uint64_t done = 0; done < whole; done += kEepromHalf) {
        frame[kFrameGroupOffset] = GroupGba;
        frame[kFrameCodeOffset] = CmdGbaEeprom64kWrite;
        putLe16(frame + kGbaAddressOffset, address + static_cast<uint32_t>(done));
        // A last block beyond the caller's data is completed with zeros.
        const uint64_t size = done < len ? std::min<uint64_t>(kEepromHalf, len - done) : 0;
        std::memset(frame + kGbaDataOffset, 0, kEepromHalf);
        if (size != 0) {
            std::memcpy(frame + kGbaDataOffset, src + done, static_cast<size_t>(size));
        }
        if (sendFrames(frame, kFrameSize) == 0) {
            return 0;
        }
    }
    return static_cast<int>(len);
}

int eraseGbaSave() {
    return sendGbaSingle(CmdGbaSaveErase, 0);
}
