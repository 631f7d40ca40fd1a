// The yardstick for kavo-cli's speed: the same dumps with the fewest round
// trips the board's protocol allows and nothing around them. No Qt, no
// script host: discovery, one mode-entry write, the transfers straight into
// an image held as kavo-cli holds it (its transfer buffer: page-aligned, and
// in 2 MiB pages from 2 MiB up), and the output written as durably as
// kavo-cli writes it (a temporary file, fdatasync, rename).
//
//   kavo-baseline gb-rom OUT BYTES [--check IMAGE]    MBC5, 16 KiB banks
//   kavo-baseline gba-rom OUT BYTES [--check IMAGE]   1 MiB per address command
//   kavo-baseline gba-save OUT BYTES [--check IMAGE]  128 KiB flash, 4 KiB reads
//   kavo-baseline gb-save OUT BYTES [--check IMAGE]   MBC5 RAM, 8 KiB banks
//
// Finds the board as kavo-cli does (KAVO_DRIVES on POSIX). Exit 0 when the
// output is written (and, with --check, equals IMAGE byte for byte).
#include "device/device_link.h"
#include "device/frames.h"
#include "device/transfers.h"
#include "script/transfer_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr uint32_t kGbBank = 0x4000;
constexpr uint32_t kGbWindow = 0x4000;
constexpr uint32_t kGbRamBank = 0x2000;
constexpr uint32_t kGbRamWindow = 0xA000;
constexpr uint32_t kGbaRomRead = 0x100000;

int fail(const char *what) {
    std::fprintf(stderr, "kavo-baseline: %s\n", what);
    return 1;
}

// Select and init frames in one command-file write.
bool enterMode(bool gba) {
    uint8_t frames[2 * kFrameSize] = {};
    frames[kFrameGroupOffset] = GroupBoard;
    frames[kFrameCodeOffset] = gba ? CmdSelectGba : CmdSelectGb;
    frames[kFrameSize + kFrameGroupOffset] = gba ? GroupGba : GroupGb;
    frames[kFrameSize + kFrameCodeOffset] = CmdGbInit;
    return sendFrames(frames, sizeof frames) == static_cast<int>(sizeof frames);
}

bool selectMbc5Bank(uint32_t bank) {
    const uint32_t addresses[2] = {0x3000, 0x2000};
    const uint32_t values[2] = {(bank >> 8) & 0x01, bank & 0xFF};
    return writeGbBytes(addresses, values, 2) != 0;
}

// Every bank through the switchable window, bank 0 included, then bank 1
// again: the power-on mapping, as the mapper script leaves it.
bool dumpGb(uint8_t *image, uint32_t size) {
    for (uint32_t pos = 0; pos < size; pos += kGbBank) {
        const uint32_t len = size - pos < kGbBank ? size - pos : kGbBank;
        if (!selectMbc5Bank(pos / kGbBank) ||
            readGbBus(kGbWindow, image + pos, len) != static_cast<int>(len)) {
            return false;
        }
    }
    return selectMbc5Bank(1);
}

// RAMG opened with bank 0 selected in the same write, each further bank
// selected, and RAMG closed with bank 0 selected again at the end.
bool dumpGbSave(uint8_t *image, uint32_t size) {
    const uint32_t openAddresses[2] = {0x0000, 0x4000};
    const uint32_t openValues[2] = {0x0A, 0x00};
    if (writeGbBytes(openAddresses, openValues, 2) == 0) {
        return false;
    }
    for (uint32_t pos = 0; pos < size; pos += kGbRamBank) {
        const uint32_t len = size - pos < kGbRamBank ? size - pos : kGbRamBank;
        const uint32_t bankAddress = 0x4000;
        const uint32_t bank = pos / kGbRamBank;
        if ((pos > 0 && writeGbBytes(&bankAddress, &bank, 1) == 0) ||
            readGbBus(kGbRamWindow, image + pos, len) != static_cast<int>(len)) {
            return false;
        }
    }
    const uint32_t closeAddresses[2] = {0x4000, 0x0000};
    const uint32_t closeValues[2] = {0x00, 0x00};
    return writeGbBytes(closeAddresses, closeValues, 2) != 0;
}

bool dumpGba(uint8_t *image, uint32_t size) {
    for (uint32_t pos = 0; pos < size; pos += kGbaRomRead) {
        const uint32_t len = size - pos < kGbaRomRead ? size - pos : kGbaRomRead;
        if (readGbaRom(pos >> 1, image + pos, len) != static_cast<int>(len)) {
            return false;
        }
    }
    return true;
}

bool writeDurably(const std::string &path, const uint8_t *data, size_t size) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    const bool ok = done == size && ::fdatasync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool equalsFile(const char *path, const uint8_t *data, size_t size) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    bool same = true;
    uint8_t block[65536];
    size_t at = 0;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, file);
        if (n == 0) {
            break;
        }
        if (at + n > size || std::memcmp(block, data + at, n) != 0) {
            same = false;
            break;
        }
        at += n;
    }
    std::fclose(file);
    return same && at == size;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--check") == 0)) {
        std::fprintf(stderr, "usage: kavo-baseline gb-rom|gb-save|gba-rom|gba-save OUT BYTES "
                             "[--check IMAGE]\n");
        return 2;
    }
    const std::string what = argv[1];
    const char *out = argv[2];
    const unsigned long bytes = std::strtoul(argv[3], nullptr, 0);
    const bool gbaRom = what == "gba-rom";
    const bool gbaSave = what == "gba-save";
    const bool gbSave = what == "gb-save";
    if ((!gbaRom && !gbaSave && !gbSave && what != "gb-rom") || bytes == 0 || bytes > 0x2000000) {
        return fail("unknown operation or size");
    }
    const uint32_t size = static_cast<uint32_t>(bytes);
    // The same buffer as kavo-cli's, never zero-filled: every read lands in
    // place.
    TransferBuffer buffer;
    buffer.resize(size);
    uint8_t *image = buffer.data();
    if (findDevice(0) == 0) {
        return fail("no board found");
    }
    if (!enterMode(gbaRom || gbaSave)) {
        return fail("mode entry failed");
    }
    bool read = false;
    if (gbaRom) {
        read = dumpGba(image, size);
    } else if (gbaSave) {
        read = readGbaFlash128k(0, image, size) == static_cast<int>(size);
    } else if (gbSave) {
        read = dumpGbSave(image, size);
    } else {
        read = dumpGb(image, size);
    }
    if (!read) {
        return fail("read failed");
    }
    if (!writeDurably(out, image, size)) {
        return fail("cannot write the output");
    }
    if (argc == 6 && !equalsFile(argv[5], image, size)) {
        return fail("the dump differs from the image");
    }
    return 0;
}
