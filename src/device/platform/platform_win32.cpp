// Win32 file and volume services, called as the board expects: unbuffered
// reads of the channel files, plain create-always writes of commands.
#include "device/platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>

namespace platform {

namespace {

// FILE_FLAG_NO_BUFFERING wants buffers aligned to the physical sector and
// lengths that are whole sectors of the volume. Buffers are aligned to 4096,
// which covers every sector size in use; lengths are rounded only to the
// volume's own sector, so that a 2048-byte read on a board with 512-byte
// sectors reaches it as 2048 bytes and not as a longer read past what was
// asked. 4096 stands in when the volume does not say.
constexpr uint32_t kBufferAlign = 4096;
constexpr uint32_t kUnknownSector = 4096;

struct Win32File : File {
    Win32File(HANDLE h, bool u, bool w, uint32_t s)
        : handle(h), unbuffered(u), written(w), sector(s) {}
    HANDLE handle;
    bool unbuffered;
    bool written;    // created for writing: flushed to the device before it is closed
    uint32_t sector; // unbuffered reads: lengths are whole multiples of this
};

// Bytes per sector of the volume a drive path ("E:\V-DRIVER.DMP") is on.
uint32_t sectorSizeOf(const char *path) {
    if (path[0] == '\0' || path[1] != ':') {
        return kUnknownSector;
    }
    const char root[4] = {path[0], ':', '\\', '\0'};
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) ||
        bytesPerSector == 0 || bytesPerSector > kBufferAlign ||
        (bytesPerSector & (bytesPerSector - 1)) != 0) {
        return kUnknownSector;
    }
    return bytesPerSector;
}

Win32File *win32File(FileHandle file) {
    return static_cast<Win32File *>(file);
}

FileHandle openWith(const char *path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    HANDLE h = CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    const bool unbuffered = (flags & FILE_FLAG_NO_BUFFERING) != 0;
    return new Win32File(h, unbuffered, (access & GENERIC_WRITE) != 0,
                         unbuffered ? sectorSizeOf(path) : kUnknownSector);
}

// A claim on a board is a named shared-memory object: it exists while some
// process has it open, and the system closes a dying process's handles. It
// holds "pid\nprogram\n" of the process that made it.
constexpr DWORD kRecordSize = 256;

class NamedClaim final : public DriveLock {
public:
    explicit NamedClaim(HANDLE h) : handle_(h) {}
    ~NamedClaim() override { CloseHandle(handle_); }
    NamedClaim(const NamedClaim &) = delete;
    NamedClaim &operator=(const NamedClaim &) = delete;

private:
    HANDLE handle_;
};

// The volume's own name ("\\?\Volume{GUID}\"), the same under every letter
// and mount folder; its serial number where the system gives no name.
bool volumeIdentity(char letter, std::string &identity) {
    const char root[4] = {letter, ':', '\\', '\0'};
    char volume[MAX_PATH] = {};
    if (GetVolumeNameForVolumeMountPointA(root, volume, sizeof volume)) {
        const char *open = std::strchr(volume, '{');
        const char *close = open != nullptr ? std::strchr(open, '}') : nullptr;
        if (close != nullptr) {
            identity.assign(open + 1, close);
            return true;
        }
    }
    DWORD serial = 0;
    if (GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
        char text[16];
        std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(serial));
        identity = text;
        return true;
    }
    return false;
}

bool processAlive(long pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid > 0 ? pid : 0));
    if (process == nullptr) {
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// The maker writes its record right after making the object; one that
// looks in between finds it empty for a moment.
DriveHolder readClaim(const char *view) {
    for (int look = 0; look < 100; ++look) {
        char text[kRecordSize + 1] = {};
        std::memcpy(text, view, kRecordSize);
        char *end = nullptr;
        const long pid = std::strtol(text, &end, 10);
        const char *stop = end != text && *end == '\n' ? std::strchr(end + 1, '\n') : nullptr;
        if (stop != nullptr && processAlive(pid)) {
            return {pid, std::string(static_cast<const char *>(end + 1), stop)};
        }
        Sleep(5);
    }
    return {};
}

class Win32Platform final : public Platform {
public:
    uint32_t presentDrives() override { return static_cast<uint32_t>(GetLogicalDrives()); }

    int driveType(const char *root) override {
        // GetDriveTypeA wants the root directory with its backslash.
        char withSlash[4] = {root[0], ':', '\\', '\0'};
        return static_cast<int>(GetDriveTypeA(withSlash));
    }

    bool volumeLabel(const char *root, char *label, uint32_t size) override {
        if (label == nullptr || size == 0) {
            return false;
        }
        label[0] = '\0';
        char withSlash[4] = {root[0], ':', '\\', '\0'};
        return GetVolumeInformationA(withSlash, label, size, nullptr, nullptr, nullptr, nullptr,
                                     0) != 0;
    }

    // A letter is the system's own name for one volume: it does not move to
    // another disk while that volume stays.
    bool holdDrive(char letter) override {
        const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
        return upper >= 'A' && upper <= 'Z' && (GetLogicalDrives() & (1u << (upper - 'A'))) != 0;
    }

    std::unique_ptr<DriveLock> lockDrive(char letter, const std::string &program,
                                         DriveHolder &holder, std::string &problem) override {
        std::string identity;
        if (!volumeIdentity(letter, identity)) {
            problem = std::string(1, letter) + ": the drive cannot be identified";
            return nullptr;
        }
        const std::string name = "Local\\kavo-board-" + identity;
        HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            kRecordSize, name.c_str());
        const DWORD made = GetLastError();
        if (mapping == nullptr) {
            problem = name + ": the claim cannot be made (error " + std::to_string(made) + ")";
            return nullptr;
        }
        char *view =
            static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kRecordSize));
        if (made == ERROR_ALREADY_EXISTS) {
            if (view != nullptr) {
                holder = readClaim(view);
                UnmapViewOfFile(view);
            }
            CloseHandle(mapping);
            return nullptr;
        }
        if (view != nullptr) {
            std::snprintf(view, kRecordSize, "%lu\n%.200s\n",
                          static_cast<unsigned long>(GetCurrentProcessId()), program.c_str());
            UnmapViewOfFile(view);
        }
        return std::make_unique<NamedClaim>(mapping);
    }

    FileHandle openUnbuffered(const char *path) override {
        return openWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                        FILE_FLAG_NO_BUFFERING);
    }

    FileHandle openForReading(const char *path) override {
        return openWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL);
    }

    FileHandle createForWriting(const char *path) override {
        return openWith(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    }

    bool setPosition(FileHandle file, uint32_t offset) override {
        if (file == nullptr) {
            return false;
        }
        // A 32-bit distance from the start; positions past 2 GB are never asked for.
        const DWORD moved =
            SetFilePointer(win32File(file)->handle, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
        return moved != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
    }

    bool readFile(FileHandle handle, void *dst, uint32_t len, uint32_t *done) override {
        if (handle == nullptr || (dst == nullptr && len != 0) || done == nullptr) {
            return false;
        }
        Win32File *file = win32File(handle);
        *done = 0;
        const bool aligned =
            len % file->sector == 0 && reinterpret_cast<uintptr_t>(dst) % kBufferAlign == 0;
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
            (static_cast<uint64_t>(len) + file->sector - 1) / file->sector * file->sector;
        void *bounce = _aligned_malloc(static_cast<size_t>(span), kBufferAlign);
        if (bounce == nullptr) {
            return false;
        }
        DWORD got = 0;
        const bool ok =
            ReadFile(file->handle, bounce, static_cast<DWORD>(span), &got, nullptr) != 0;
        if (ok) {
            *done = got < len ? got : len;
            std::memcpy(dst, bounce, *done);
        }
        _aligned_free(bounce);
        return ok;
    }

    bool writeFile(FileHandle file, const void *src, uint32_t len, uint32_t *done) override {
        if (file == nullptr || (src == nullptr && len != 0) || done == nullptr) {
            return false;
        }
        DWORD wrote = 0;
        if (!WriteFile(win32File(file)->handle, src, len, &wrote, nullptr)) {
            *done = 0;
            return false;
        }
        *done = wrote;
        return true;
    }

    bool closeFile(FileHandle handle) override {
        if (handle == nullptr) {
            return false;
        }
        Win32File *file = win32File(handle);
        // The board is a disk behind the system's cache: a command it has
        // not received yet is answered with the previous one's reply.
        const bool flushed = !file->written || FlushFileBuffers(file->handle) != 0;
        const bool closed = CloseHandle(file->handle) != 0;
        delete file;
        return flushed && closed;
    }
};

} // namespace

Platform &systemPlatform() {
    static Win32Platform system;
    return system;
}

} // namespace platform
