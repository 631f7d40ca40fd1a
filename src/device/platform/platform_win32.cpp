// Win32 file and volume services, called as the board expects: unbuffered
// reads of the channel files, plain create-always writes of commands.
#include "platform.h"

#include <windows.h>

#include <cstring>
#include <malloc.h>

namespace platform {

namespace {

// FILE_FLAG_NO_BUFFERING wants sector-aligned buffers and lengths; 4096
// covers every sector size in use.
constexpr uint32_t kSectorAlign = 4096;

} // namespace

struct File {
    HANDLE handle;
    bool unbuffered;
};

uint32_t presentDrives() {
    return static_cast<uint32_t>(GetLogicalDrives());
}

int driveType(const char *root) {
    // GetDriveTypeA wants the root directory with its backslash.
    char withSlash[4] = {root[0], ':', '\\', '\0'};
    return static_cast<int>(GetDriveTypeA(withSlash));
}

bool volumeLabel(const char *root, char *label, uint32_t size) {
    if (label == nullptr || size == 0) {
        return false;
    }
    label[0] = '\0';
    char withSlash[4] = {root[0], ':', '\\', '\0'};
    return GetVolumeInformationA(withSlash, label, size, nullptr, nullptr, nullptr, nullptr, 0) !=
           0;
}

static FileHandle open(const char *path, DWORD access, DWORD share, DWORD disposition,
                       DWORD flags) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    HANDLE h = CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return new File{h, (flags & FILE_FLAG_NO_BUFFERING) != 0};
}

FileHandle openUnbuffered(const char *path) {
    return open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                FILE_FLAG_NO_BUFFERING);
}

FileHandle openForReading(const char *path) {
    return open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                FILE_ATTRIBUTE_NORMAL);
}

FileHandle createForWriting(const char *path) {
    return open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
}

bool setPosition(FileHandle file, uint32_t offset) {
    if (file == nullptr) {
        return false;
    }
    // A 32-bit distance from the start; positions past 2 GB are never asked for.
    const DWORD moved =
        SetFilePointer(file->handle, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
    return moved != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

bool readFile(FileHandle file, void *dst, uint32_t len, uint32_t *done) {
    if (file == nullptr || (dst == nullptr && len != 0) || done == nullptr) {
        return false;
    }
    *done = 0;
    const bool aligned =
        len % kSectorAlign == 0 && reinterpret_cast<uintptr_t>(dst) % kSectorAlign == 0;
    if (!file->unbuffered || aligned) {
        DWORD got = 0;
        if (!ReadFile(file->handle, dst, len, &got, nullptr)) {
            return false;
        }
        *done = got;
        return true;
    }
    // Read whole sectors into an aligned buffer and hand over what was asked.
    const uint64_t span =
        (static_cast<uint64_t>(len) + kSectorAlign - 1) / kSectorAlign * kSectorAlign;
    void *bounce = _aligned_malloc(static_cast<size_t>(span), kSectorAlign);
    if (bounce == nullptr) {
        return false;
    }
    DWORD got = 0;
    const bool ok = ReadFile(file->handle, bounce, static_cast<DWORD>(span), &got, nullptr) != 0;
    if (ok) {
        *done = got < len ? got : len;
        std::memcpy(dst, bounce, *done);
    }
    _aligned_free(bounce);
    return ok;
}

bool writeFile(FileHandle file, const void *src, uint32_t len, uint32_t *done) {
    if (file == nullptr || (src == nullptr && len != 0) || done == nullptr) {
        return false;
    }
    DWORD wrote = 0;
    if (!WriteFile(file->handle, src, len, &wrote, nullptr)) {
        *done = 0;
        return false;
    }
    *done = wrote;
    return true;
}

bool closeFile(FileHandle file) {
    if (file == nullptr) {
        return false;
    }
    const bool closed = CloseHandle(file->handle) != 0;
    delete file;
    return closed;
}

} // namespace platform
