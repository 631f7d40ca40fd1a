#include "device/platform/platform_posix.h"

#include "device/platform/drives_posix.h"
#include "device/platform/volume_lock_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Direct I/O wants buffers, positions and lengths in whole logical blocks;
// 4096 covers every block size in use. A request in whole 512-byte sectors
// is tried as it stands first (most USB disks take it, and a 2048-byte
// request then costs 2048 bytes, not 4096), falling back to 4096 when the
// device refuses it.
constexpr uint32_t kDirectAlign = 4096;
constexpr uint32_t kSectorAlign = 512;

char upper(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

const Drive *findDrive(const std::vector<Drive> &drives, char letter) {
    letter = upper(letter);
    for (const Drive &drive : drives) {
        if (drive.letter == letter) {
            return &drive;
        }
    }
    return nullptr;
}

bool isDriveRoot(const char *root) {
    return root != nullptr && root[0] != '\0' && root[1] == ':' &&
           (root[2] == '\0' || ((root[2] == '\\' || root[2] == '/') && root[3] == '\0'));
}

struct AlignedBuffer {
    explicit AlignedBuffer(size_t size) {
        if (posix_memalign(&data, kDirectAlign, size) != 0) {
            data = nullptr;
        }
    }
    ~AlignedBuffer() { std::free(data); }
    AlignedBuffer(const AlignedBuffer &) = delete;
    AlignedBuffer &operator=(const AlignedBuffer &) = delete;
    void *data = nullptr;
};

// Reads until len bytes or the end of the file; -1 on an error.
ssize_t preadFully(int fd, void *dst, size_t len, off_t at) {
    size_t done = 0;
    while (done < len) {
        const ssize_t n =
            ::pread(fd, static_cast<char *>(dst) + done, len - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// A read that stopped at `end` bytes, short of what was asked, and whether
// that is the device failing rather than the end of the file: the board's
// files have fixed sizes and every byte of them is produced on demand, so
// data that stops inside the file is missing data. A real disk reports a
// failing transfer the same way, a short count and then an error, and
// reading on would only hide it.
bool endsInsideFile(int fd, off_t end) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || end < st.st_size;
}

struct PosixFile : File {
    PosixFile(int f, bool d, bool s, bool u) : fd(f), direct(d), sync(s), unbuffered(u) {}
    int fd;
    bool direct;
    bool sync;       // created for writing: data goes to the device before a write returns
    bool unbuffered; // a device file: every read must come back whole
    uint64_t position = 0;
};

PosixFile *posixFile(FileHandle file) {
    return static_cast<PosixFile *>(file);
}

} // namespace

Platform &systemPlatform() {
    static PosixPlatform system;
    return system;
}

bool PosixPlatform::heldRoot(char letter, std::string &root, std::string *label) {
    letter = upper(letter);
    std::lock_guard<std::mutex> lock(heldMutex_);
    if (held_.letter == 0 || held_.letter != letter) {
        return false;
    }
    struct stat st;
    if (::stat(held_.root.c_str(), &st) != 0 || st.st_dev != held_.device ||
        st.st_ino != held_.inode) {
        root.clear();
    } else {
        root = held_.root;
        if (label != nullptr) {
            *label = held_.label;
        }
    }
    return true;
}

bool PosixPlatform::holdDrive(char letter) {
    letter = upper(letter);
    const std::vector<Drive> drives = currentDrives();
    const Drive *drive = findDrive(drives, letter);
    struct stat st;
    std::lock_guard<std::mutex> lock(heldMutex_);
    if (drive == nullptr || ::stat(drive->root.c_str(), &st) != 0) {
        held_ = HeldDrive{};
        return false;
    }
    held_ = HeldDrive{letter, drive->root, drive->label, st.st_dev, st.st_ino};
    return true;
}

// The volume is known by its root directory's device and inode: the same
// for every letter, mount path or KAVO_DRIVES entry that reaches it.
std::unique_ptr<DriveLock> PosixPlatform::lockDrive(char letter, const std::string &program,
                                                    DriveHolder &holder, std::string &problem) {
    const char root[4] = {letter, ':', '\\', '\0'};
    std::string real;
    struct stat st;
    if (!mapPath(root, real) || ::stat(real.c_str(), &st) != 0) {
        problem = std::string(1, upper(letter)) + ": the drive is not there";
        return nullptr;
    }
    return lockVolume(st.st_dev, st.st_ino, program, holder, problem);
}

// "E:\DIR\FILE" becomes "<root of E>/DIR/FILE"; other paths are the
// operating system's own. An empty path, a drive that is not present, and
// a held drive whose volume has gone map to nothing.
bool PosixPlatform::mapPath(const char *path, std::string &out) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    if (!letter || path[1] != ':') {
        out = path;
        return true;
    }
    std::string root;
    if (!heldRoot(path[0], root, nullptr)) {
        const std::vector<Drive> drives = currentDrives();
        const Drive *drive = findDrive(drives, path[0]);
        if (drive != nullptr) {
            root = drive->root;
        }
    }
    if (root.empty()) {
        return false;
    }
    std::string rest(path + 2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    while (!rest.empty() && rest.front() == '/') {
        rest.erase(rest.begin());
    }
    out = root;
    if (out.back() != '/') {
        out.push_back('/');
    }
    out += rest;
    return true;
}

int PosixPlatform::openMapped(const char *path, int flags, mode_t mode) {
    std::string real;
    if (!mapPath(path, real)) {
        errno = ENOENT;
        return -1;
    }
    int fd;
    do {
        fd = ::open(real.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

uint32_t PosixPlatform::presentDrives() {
    uint32_t mask = 0;
    for (const Drive &drive : currentDrives()) {
        mask |= 1u << (drive.letter - 'A');
    }
    return mask;
}

int PosixPlatform::driveType(const char *root) {
    if (!isDriveRoot(root)) {
        return kDriveNoRootDir;
    }
    std::string held;
    if (heldRoot(root[0], held, nullptr)) {
        return held.empty() ? kDriveNoRootDir : kDriveRemovable;
    }
    const std::vector<Drive> drives = currentDrives();
    return findDrive(drives, root[0]) != nullptr ? kDriveRemovable : kDriveNoRootDir;
}

bool PosixPlatform::volumeLabel(const char *root, char *label, uint32_t size) {
    if (label == nullptr || size == 0) {
        return false;
    }
    label[0] = '\0';
    if (!isDriveRoot(root)) {
        return false;
    }
    std::string held;
    std::string heldLabel;
    if (heldRoot(root[0], held, &heldLabel)) {
        if (held.empty()) {
            return false;
        }
        std::snprintf(label, size, "%s", heldLabel.c_str());
        return true;
    }
    const std::vector<Drive> drives = currentDrives();
    const Drive *drive = findDrive(drives, root[0]);
    if (drive == nullptr) {
        return false;
    }
    std::snprintf(label, size, "%s", drive->label.c_str());
    return true;
}

FileHandle PosixPlatform::openUnbuffered(const char *path) {
    bool direct = true;
    int fd = openMapped(path, O_RDONLY | O_DIRECT);
    if (fd < 0 && errno == EINVAL) {
        // The file system refuses direct I/O (tmpfs does); it has no cache
        // between us and the data to bypass anyway.
        direct = false;
        fd = openMapped(path, O_RDONLY);
    }
    if (fd < 0) {
        return nullptr;
    }
    return new PosixFile(fd, direct, false, true);
}

// The user's own file, as the system names it: "f:game.sav" is a file of
// that name in the current folder, never game.sav on the drive lettered F.
FileHandle PosixPlatform::openForReading(const char *path) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? nullptr : new PosixFile(fd, false, false, false);
}

FileHandle PosixPlatform::createForWriting(const char *path) {
    const int fd = openMapped(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd < 0 ? nullptr : new PosixFile(fd, false, true, false);
}

bool PosixPlatform::setPosition(FileHandle handle, uint32_t offset) {
    if (handle == nullptr) {
        return false;
    }
    posixFile(handle)->position = offset;
    return true;
}

bool PosixPlatform::readFile(FileHandle handle, void *dst, uint32_t len, uint32_t *done) {
    if (handle == nullptr || (dst == nullptr && len != 0) || done == nullptr) {
        return false;
    }
    PosixFile *file = posixFile(handle);
    *done = 0;
    const off_t at = static_cast<off_t>(file->position);
    const auto alignedTo = [&](uint32_t unit) {
        return at % unit == 0 && len % unit == 0 && reinterpret_cast<uintptr_t>(dst) % unit == 0;
    };
    const bool aligned = alignedTo(kDirectAlign);
    ssize_t got = -1;
    if (file->direct && !aligned && alignedTo(kSectorAlign)) {
        got = preadFully(file->fd, dst, len, at);
        // Refused (EINVAL): read through whole blocks below.
        if (got < 0 && errno != EINVAL) {
            return false;
        }
    }
    if (got >= 0) {
        // Done in whole sectors above.
    } else if (file->direct && !aligned) {
        // Read whole aligned blocks around the request and copy it out.
        const off_t start = at - at % kDirectAlign;
        const size_t lead = static_cast<size_t>(at - start);
        const size_t span = (lead + len + kDirectAlign - 1) / kDirectAlign * kDirectAlign;
        AlignedBuffer bounce(span);
        if (bounce.data == nullptr) {
            return false;
        }
        ssize_t n = preadFully(file->fd, bounce.data, span, start);
        if (n < 0 && errno == EINVAL) {
            file->direct = false;
            ::fcntl(file->fd, F_SETFL, ::fcntl(file->fd, F_GETFL) & ~O_DIRECT);
            n = preadFully(file->fd, bounce.data, span, start);
        }
        if (n < 0 || (file->unbuffered && static_cast<size_t>(n) < span &&
                      endsInsideFile(file->fd, start + n))) {
            return false;
        }
        got = n > static_cast<ssize_t>(lead)
                  ? std::min<ssize_t>(n - static_cast<ssize_t>(lead), len)
                  : 0;
        std::memcpy(dst, static_cast<char *>(bounce.data) + lead, static_cast<size_t>(got));
    } else {
        got = preadFully(file->fd, dst, len, at);
        if (got < 0 && errno == EINVAL && file->direct) {
            file->direct = false;
            ::fcntl(file->fd, F_SETFL, ::fcntl(file->fd, F_GETFL) & ~O_DIRECT);
            got = preadFully(file->fd, dst, len, at);
        }
        if (got < 0 || (file->unbuffered && static_cast<size_t>(got) < len &&
                        endsInsideFile(file->fd, at + got))) {
            return false;
        }
    }
    file->position += static_cast<uint64_t>(got);
    *done = static_cast<uint32_t>(got);
    return true;
}

bool PosixPlatform::writeFile(FileHandle handle, const void *src, uint32_t len, uint32_t *done) {
    if (handle == nullptr || (src == nullptr && len != 0) || done == nullptr) {
        return false;
    }
    PosixFile *file = posixFile(handle);
    *done = 0;
    size_t written = 0;
    while (written < len) {
        const ssize_t n = ::pwrite(file->fd, static_cast<const char *>(src) + written,
                                   len - written, static_cast<off_t>(file->position + written));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A file that takes nothing would otherwise be asked forever.
        if (n == 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    file->position += written;
    *done = static_cast<uint32_t>(written);
    // The board is a disk behind the page cache: a command still in the
    // cache has not reached it, and the answer read next would be to the
    // previous one. A write that cannot be pushed through did not happen.
    return !file->sync || syncData(file->fd) == 0;
}

int PosixPlatform::syncData(int fd) {
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

bool PosixPlatform::closeFile(FileHandle handle) {
    if (handle == nullptr) {
        return false;
    }
    PosixFile *file = posixFile(handle);
    // A board may act on a command only when its file is closed, and say
    // so here.
    const bool closed = ::close(file->fd) == 0;
    delete file;
    return closed;
}

} // namespace platform
