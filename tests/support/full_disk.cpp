/*
 * Mounts a small tmpfs on a fresh temporary folder and uses up its space on request. The
 * constructor stops at the first step that fails and keeps the reason in skipReason_. mounted_
 * turns true only after the mount succeeded, so the destructor undoes just the steps that were
 * done.
 */
#include "full_disk.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

FullDisk::FullDisk(size_t kib) {
    const char *base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/kavo-full-disk-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        skipReason_ = "cannot make a mount point: " + std::string(std::strerror(errno));
        return;
    }
    parent_ = name.data();
    dir_ = parent_;
    if (::geteuid() != 0) {
        skipReason_ = "a full file system needs a tmpfs mounted for the test, which needs root";
        return;
    }
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        skipReason_ =
            "cannot mount a tmpfs for a full file system: " + std::string(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

FullDisk::~FullDisk() {
    // A file still open makes the plain unmount fail; the detach takes the mount out of the tree
    // all the same, so rmdir can remove the folder.
    if (mounted_ && ::umount2(dir_.c_str(), 0) != 0)
        ::umount2(dir_.c_str(), MNT_DETACH);
    if (!parent_.empty())
        ::rmdir(parent_.c_str());
}

bool FullDisk::fill() const {
    const int fd = ::open(path(kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::vector<char> block(4096, 'x');
    bool full = false;
    // Whole pages first, then single bytes for what is left of the last one.
    for (size_t size : {block.size(), size_t{1}}) {
        for (;;) {
            // A short write counts as progress; only an error other than EINTR ends a pass, and
            // the last pass decides the result.
            const ssize_t n = ::write(fd, block.data(), size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                full = errno == ENOSPC;
                break;
            }
        }
    }
    ::close(fd);
    return full;
}

std::string noSpaceReason() {
    return std::strerror(ENOSPC);
}

} // namespace testsupport
