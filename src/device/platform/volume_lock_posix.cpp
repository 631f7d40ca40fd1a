#include "device/platform/volume_lock_posix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// Every user's processes must find the same file, whatever their own
// temporary folder: the board is one for the whole machine.
constexpr const char *kLockFolder = "/tmp";
constexpr size_t kRecordSize = 256;

class FlockedFile final : public DriveLock {
public:
    explicit FlockedFile(int fd) : fd_(fd) {}
    ~FlockedFile() override { ::close(fd_); }
    FlockedFile(const FlockedFile &) = delete;
    FlockedFile &operator=(const FlockedFile &) = delete;

private:
    int fd_;
};

std::string lockPath(dev_t device, ino_t inode) {
    char path[128];
    std::snprintf(path, sizeof path, "%s/kavo-board-%llx-%llx.lock", kLockFolder,
                  static_cast<unsigned long long>(device), static_cast<unsigned long long>(inode));
    return path;
}

bool alive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// "pid\nprogram\n", as the holder wrote it.
bool parseRecord(const char *text, DriveHolder &holder) {
    char *end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || *end != '\n')
        return false;
    const char *name = end + 1;
    const char *stop = std::strchr(name, '\n');
    if (stop == nullptr)
        return false;
    holder.pid = pid;
    holder.program.assign(name, stop);
    return true;
}

// The holder writes its record right after taking the lock; a process that
// looks in between finds the file empty, or a record left by an earlier
// holder that has died. Both settle within moments.
DriveHolder readHolder(int fd) {
    constexpr int kLooks = 100;
    const timespec pause = {0, 5 * 1000 * 1000};
    for (int look = 0; look < kLooks; ++look) {
        char text[kRecordSize + 1] = {};
        const ssize_t n = ::pread(fd, text, kRecordSize, 0);
        DriveHolder holder;
        if (n > 0 && parseRecord(text, holder) && alive(holder.pid))
            return holder;
        ::nanosleep(&pause, nullptr);
    }
    return {};
}

void writeRecord(int fd, const std::string &program) {
    std::string name = program;
    for (char &c : name) {
        if (c == '\n' || c == '\0')
            c = '?';
    }
    char text[kRecordSize];
    const int n = std::snprintf(text, sizeof text, "%ld\n%.200s\n", static_cast<long>(::getpid()),
                                name.c_str());
    // Only a courtesy to the process that is turned away: the lock itself is
    // what keeps it out, so a record that cannot be written changes nothing.
    if (n > 0 && ::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, text, static_cast<size_t>(n), 0) != static_cast<ssize_t>(n)) {
        (void)::ftruncate(fd, 0);
    }
}

std::string reason(const std::string &path, int error) {
    return path + ": " + std::strerror(error);
}

} // namespace

std::unique_ptr<DriveLock> lockVolume(dev_t device, ino_t inode, const std::string &program,
                                      DriveHolder &holder, std::string &problem) {
    const std::string path = lockPath(device, inode);
    // Another user's file can still be locked, read only; and a file that
    // vanishes between opening and locking (a cleaner of the temporary
    // folder) is opened again, since a lock on it would keep nobody out.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool writable = true;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0 && errno == EACCES) {
            writable = false;
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        }
        if (fd < 0) {
            problem = reason(path, errno);
            return nullptr;
        }
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            problem = path + ": not a regular file";
            ::close(fd);
            return nullptr;
        }
        // Made by whoever came first, with that user's umask: let every
        // user record themselves in it.
        if (writable && opened.st_uid == ::geteuid())
            (void)::fchmod(fd, 0666);
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                holder = readHolder(fd);
            else
                problem = reason(path, error);
            ::close(fd);
            return nullptr;
        }
        struct stat named;
        if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        if (writable)
            writeRecord(fd, program);
        return std::make_unique<FlockedFile>(fd);
    }
    problem = path + ": the file keeps being replaced";
    return nullptr;
}

} // namespace platform
