// What a finished ROM dump says about itself: its CRC-32 and SHA-1, the
// checks its header carries, and whether it is a known-good dump.
// A dirty contact or a wrong size shows here; the lines never decide whether
// the dump itself succeeded.
#pragma once

#include "cart/game_database.h"
#include "cart/known_good.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

uint32_t imageCrc32(const uint8_t *image, size_t size);

// The CRC-32 and SHA-1 of an image.
struct ImageDigests {
    uint32_t crc32 = 0;
    uint8_t sha1[20] = {};
};

// Both digests fed piece by piece, in order, as a dump arrives: the image
// is then checked while it is still in the cache, not read again at the end.
class ImageDigester {
public:
    ImageDigester();
    void add(const uint8_t *data, size_t size);
    size_t bytesAdded() const { return added_; }
    ImageDigests digests() const; // of everything added so far

private:
    uint32_t crc_;
    size_t added_ = 0;
    alignas(16) unsigned char sha1State_[128]; // nettle's sha1_ctx, kept out of this header
};

ImageDigests imageDigests(const uint8_t *image, size_t size);

// The GB/GBC header checksum over 0x134..0x14C, as the boot ROM checks it
// against 0x14D. image: at least 0x14D bytes.
uint8_t gbHeaderChecksumOf(const uint8_t *image);
// The sum of every byte but the two at 0x14E/0x14F where it is stored.
uint16_t gbGlobalChecksumOf(const uint8_t *image, size_t size);
// The GBA complement over 0xA0..0xBC, checked against 0xBD. image: at least 0xBD bytes.
uint8_t gbaComplementOf(const uint8_t *image);

// 0xFF or 0x00 when every byte of the image is that value (a slot or a
// memory that drives nothing), else -1.
int uniformFill(const uint8_t *image, size_t size);

struct RomDumpCheck {
    QStringList lines;      // translated in their own context ("DumpCheck")
    bool knownGood = false; // size, CRC-32 and SHA-1 all match a listed dump
};

// The checks of a ROM image dumped as GB/GBC (gba false) or GBA.
RomDumpCheck checkRomDump(const uint8_t *image, size_t size, bool gba,
                          const KnownGoodList &knownGood, const GameDatabase &database);
// Likewise, with the image's digests already computed.
RomDumpCheck checkRomDump(const uint8_t *image, size_t size, bool gba, const ImageDigests &digests,
                          const KnownGoodList &knownGood, const GameDatabase &database);

// Log lines for a ROM image against the built-in lists; digests, when
// given, must be those of the whole image.
QStringList romDumpCheckLines(const uint8_t *image, size_t size, bool gba,
                              const ImageDigests *digests = nullptr);
