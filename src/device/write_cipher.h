// The write key and the Blowfish encipherment of GB flash chunk heads.
#pragma once

#include <cstdint>

// Asks the board for its 16-byte key block; 1 when the command was written
// and the answer read, else 0 (dst is then left as it was on a failed send).
int requestWriteKey(uint8_t *dst, uint32_t len);

// Keys the process-wide cipher with 8 bytes. Never aborts, whatever the key.
void setWriteKey(const uint8_t key[8]);

// Enciphers one 8-byte block in place: halves are little-endian words.
void encipherBlock(uint8_t block[8]);
// The inverse, for the emulated board and the tests.
void decipherBlock(uint8_t block[8]);

// A keyed cipher object for users that must not share the process-wide key
// (the emulated board keeps its own).
class BlowfishLe {
public:
    BlowfishLe();
    ~BlowfishLe();
    BlowfishLe(const BlowfishLe &) = delete;
    BlowfishLe &operator=(const BlowfishLe &) = delete;
    void setKey(const uint8_t *key, unsigned len);
    void encipher(uint8_t block[8]) const;
    void decipher(uint8_t block[8]) const;

private:
    struct Impl;
    Impl *impl_;
};
