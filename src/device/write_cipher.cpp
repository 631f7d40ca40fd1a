// Blowfish for the GB flash chunk heads. The board takes each 8-byte block
// as two little-endian 32-bit halves; nettle works on big-endian halves, so
// each half is byte-reversed on the way in and out.
#include "device/write_cipher.h"

#include "device/device_link.h"
#include "device/frames.h"

#include <nettle/blowfish.h>

#include <cstring>

struct BlowfishLe::Impl {
    blowfish_ctx ctx;
};

namespace {

void reverseHalves(uint8_t block[8]) {
    for (int half = 0; half < 8; half += 4) {
        uint8_t *p = block + half;
        uint8_t t = p[0];
        p[0] = p[3];
        p[3] = t;
        t = p[1];
        p[1] = p[2];
        p[2] = t;
    }
}

// An 8-byte key block, for keying with nothing.
const uint8_t kZeroKey[8] = {};

// Only the first 72 key bytes ever reach the 18-word P-array.
constexpr unsigned kLongestUsefulKey = 72;

} // namespace

BlowfishLe::BlowfishLe() : impl_(new Impl) {
    // Unkeyed, the context is all zero, as the board's is before a key.
    std::memset(&impl_->ctx, 0, sizeof impl_->ctx);
}

BlowfishLe::~BlowfishLe() {
    delete impl_;
}

void BlowfishLe::setKey(const uint8_t *key, unsigned len) {
    // An empty key would divide by zero inside the schedule; cycling zero
    // bytes of any length gives the same schedule, so use eight of them.
    if (key == nullptr || len == 0) {
        key = kZeroKey;
        len = sizeof kZeroKey;
    }
    if (len > kLongestUsefulKey) {
        len = kLongestUsefulKey;
    }
    // The result only flags keys whose S-boxes hold a repeated word; the
    // schedule is complete either way, and the board does not refuse those
    // keys, so neither do we.
    (void)blowfish_set_key(&impl_->ctx, len, key);
}

void BlowfishLe::encipher(uint8_t block[8]) const {
    reverseHalves(block);
    blowfish_encrypt(&impl_->ctx, BLOWFISH_BLOCK_SIZE, block, block);
    reverseHalves(block);
}

void BlowfishLe::decipher(uint8_t block[8]) const {
    reverseHalves(block);
    blowfish_decrypt(&impl_->ctx, BLOWFISH_BLOCK_SIZE, block, block);
    reverseHalves(block);
}

namespace {

BlowfishLe &writeCipher() {
    static BlowfishLe cipher;
    return cipher;
}

} // namespace

void setWriteKey(const uint8_t key[8]) {
    writeCipher().setKey(key, 8);
}

void encipherBlock(uint8_t block[8]) {
    writeCipher().encipher(block);
}

void decipherBlock(uint8_t block[8]) {
    writeCipher().decipher(block);
}

int requestWriteKey(uint8_t *dst, uint32_t len) {
    uint8_t frame[kFrameSize] = {};
    frame[kFrameGroupOffset] = GroupBoard;
    frame[kFrameCodeOffset] = CmdGetWriteKey;
    if (sendFrames(frame, kFrameSize) == 0) {
        return 0;
    }
    return readReply(0, dst, len) > 0 ? 1 : 0;
}
