// Finding the board among the drives, and the three channel files on it.
#include "device/device_link.h"

#include "device/frames.h"
#include "device/platform/platform.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Unbuffered reads go to the device in whole sectors: positions are kept at
// multiples of 1024, and anything shorter is read as 2048 bytes.
constexpr uint32_t kReadGrain = 1024;
constexpr uint32_t kBounceSize = 2048;

} // namespace

DeviceLink &deviceLink() {
    static DeviceLink link;
    return link;
}

void channelPath(char *out, const char *fileName) {
    const char letter = deviceLink().deviceLetter;
    // Without a board the path names no drive, so nothing can be opened.
    if (letter == 0) {
        out[0] = '\0';
        return;
    }
    std::snprintf(out, 256, "%c:\\%s", letter, fileName);
}

int probeDrive(char letter) {
    DeviceLink &link = deviceLink();
    link.deviceLetter = letter;
    const char root[3] = {letter, ':', '\0'};
    // The letter keeps naming this volume from here on: a disk mounted
    // later must never receive the commands meant for the board.
    if (!platform::holdDrive(letter) || platform::driveType(root) != platform::kDriveRemovable) {
        link.deviceLetter = 0;
        return 0;
    }
    // Only shown to the user; a drive without a label is still a candidate.
    (void)platform::volumeLabel(root, link.driverLabel, sizeof link.driverLabel);
    if (readReply(kFirmwareOffset, link.deviceFirmware, sizeof link.deviceFirmware) == 0) {
        link.deviceLetter = 0;
        return 0;
    }
    return 1;
}

int deviceStillPresent() {
    const char letter = deviceLink().deviceLetter;
    if (letter == 0) {
        return 0;
    }
    const char root[3] = {letter, ':', '\0'};
    return platform::driveType(root) == platform::kDriveRemovable ? 1 : 0;
}

int findDevice(char letter) {
    if (letter != 0) {
        return probeDrive(letter) ? 1 : 0;
    }
    const uint32_t present = platform::presentDrives();
    // A, B and C are floppies and the system disk, never a board.
    for (char candidate = 'D'; candidate <= 'Z'; ++candidate) {
        if ((present & (1u << (candidate - 'A'))) != 0 && probeDrive(candidate)) {
            return 1;
        }
    }
    deviceLink().deviceLetter = 0;
    return 0;
}

int readUnbuffered(const char *path, void *dst, uint32_t len, uint32_t offset) {
    if (dst == nullptr) {
        return 0;
    }
    // Held bus writes set up what this read sees: they go first.
    if (sendHeldFrames() == 0) {
        return 0;
    }
    platform::FileHandle file = platform::openUnbuffered(path);
    if (file == nullptr) {
        return 0;
    }
    const uint32_t position = offset % kReadGrain == 0 ? offset : (offset & 0xFFFC00u);
    int result = 0;
    if (platform::setPosition(file, position)) {
        uint32_t done = 0;
        const uint32_t skip = offset - position;
        if (len >= kReadGrain && skip == 0) {
            if (platform::readFile(file, dst, len, &done)) {
                result = static_cast<int>(done);
            }
        } else if (len >= kReadGrain) {
            // The board only serves whole 1024-byte blocks. A long read that
            // starts inside one must not hand back the block's start as the
            // bytes asked for: read from the block and copy from the offset.
            std::vector<uint8_t> bounce(static_cast<size_t>(skip) + len);
            if (platform::readFile(file, bounce.data(), skip + len, &done) && done >= skip + len) {
                std::memcpy(dst, bounce.data() + skip, len);
                result = static_cast<int>(len);
            }
        } else {
            // Sector-aligned, so that the read needs no second bounce below.
            alignas(kBounceSize) uint8_t bounce[kBounceSize];
            // A short delivery must not pass stale bounce bytes off as data.
            if (platform::readFile(file, bounce, kBounceSize, &done) && done >= skip + len) {
                std::memcpy(dst, bounce + skip, len);
                result = static_cast<int>(len);
            }
        }
    }
    platform::closeFile(file);
    return result;
}

int readReply(uint32_t offset, void *dst, uint32_t len) {
    char path[256];
    channelPath(path, kReplyFile);
    return readUnbuffered(path, dst, len, offset);
}

int readRomWindow(uint32_t offset, void *dst, uint32_t len) {
    char path[256];
    channelPath(path, kRomWindowFile);
    return readUnbuffered(path, dst, len, offset);
}

int writeWholeFile(const char *path, const void *data, uint32_t len) {
    platform::FileHandle file = platform::createForWriting(path);
    if (file == nullptr) {
        return 0;
    }
    uint32_t done = 0;
    const bool written = platform::writeFile(file, data, len, &done);
    // The board takes a command when the file is closed; a failed close, or
    // a write that took only part of the frames, is a command that did not
    // arrive.
    const bool closed = platform::closeFile(file);
    return written && closed && done == len ? static_cast<int>(done) : 0;
}

struct InputFile {
    platform::FileHandle file;
};

InputFile *openInputFile(const char *path) {
    platform::FileHandle file = platform::openForReading(path);
    if (file == nullptr) {
        return nullptr;
    }
    return new InputFile{file};
}

int readInputFile(InputFile *handle, void *dst, uint32_t len) {
    if (handle == nullptr || dst == nullptr) {
        return 0;
    }
    uint32_t done = 0;
    return platform::readFile(handle->file, dst, len, &done) ? static_cast<int>(done) : 0;
}

void closeInputFile(InputFile *handle) {
    if (handle == nullptr) {
        return;
    }
    platform::closeFile(handle->file);
    delete handle;
}
