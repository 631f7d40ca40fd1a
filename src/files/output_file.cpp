#include "files/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {

constexpr intptr_t kNoHandle = -1;

// Beside the target, so that the rename stays on one file system; random,
// so that two runs writing one name never share a temporary file. short:
// without the target's own name, for a name already as long as a folder
// entry may be.
std::string temporaryName(const std::string &target, bool shortName) {
    thread_local std::mt19937 random(std::random_device{}());
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%s.tmp-%08x", shortName ? ".kavo" : "",
                  static_cast<unsigned>(random()));
    if (!shortName)
        return target + suffix;
    const size_t slash = target.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + suffix;
}

// How many names to try before giving up on a folder full of our own
// leftovers; only a crowded folder or a name clash ever needs a second.
constexpr int kNameTries = 100;

#ifdef _WIN32

std::string systemReason(DWORD code) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

HANDLE asHandle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

#else

std::string systemReason(int code) {
    return std::strerror(code);
}

std::string folderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is only lasting once the folder's entry is on the disk. A
// folder that cannot be opened for it, or a file system without folder
// syncs, leaves only the file's own sync; that is no failure.
int syncFolder(const std::string &path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const int code = rc == 0 ? 0 : errno;
    ::close(fd);
    return code == EINVAL || code == EROFS || code == ENOTSUP ? 0 : code;
}

// The temporary file's name given to the target, failing with EEXIST when
// a file has that name.
int renameWithoutReplacing(const char *from, const char *to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#endif
    // A second name for the file cannot replace one either.
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
    // A file system without links (FAT, as on memory cards): look, then
    // rename; only another program racing for the name can slip between.
    struct stat st;
    if (::lstat(to, &st) == 0)
        return EEXIST;
    return ::rename(from, to) == 0 ? 0 : errno;
}

#endif

} // namespace

OutputFile::OutputFile(std::string target, Existing existing)
    : target_(std::move(target)), existing_(existing) {}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::isOpen() const {
    return handle_ != kNoHandle;
}

bool OutputFile::fail(const std::string &reason) {
    if (!failed_)
        error_ = target_ + ": " + reason;
    failed_ = true;
    return false;
}

void OutputFile::removeTemporary() {
    if (temporary_.empty())
        return;
#ifdef _WIN32
    DeleteFileA(temporary_.c_str());
#else
    ::unlink(temporary_.c_str());
#endif
    temporary_.clear();
}

void OutputFile::discard() {
    if (isOpen()) {
#ifdef _WIN32
        CloseHandle(asHandle(handle_));
#else
        ::close(static_cast<int>(handle_));
#endif
        handle_ = kNoHandle;
    }
    removeTemporary();
}

bool OutputFile::open() {
    discard();
    failed_ = false;
    nameTaken_ = false;
    error_.clear();
    if (target_.empty())
        return fail("no file name");
    destination_ = target_;
#ifndef _WIN32
    // A link the user keeps pointing at the file stays a link: the file it
    // names is the one replaced, in its own folder.
    struct stat link;
    if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char *real = ::realpath(target_.c_str(), nullptr)) {
            destination_ = real;
            std::free(real);
        }
    }
#endif
    bool shortName = false;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = temporaryName(destination_, shortName);
#ifdef _WIN32
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS)
                continue;
            if (code == ERROR_FILENAME_EXCED_RANGE && !shortName) {
                shortName = true;
                continue;
            }
            return fail(systemReason(code));
        }
        handle_ = reinterpret_cast<intptr_t>(h);
#else
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (errno == ENAMETOOLONG && !shortName) {
                shortName = true;
                continue;
            }
            if (errno == EINTR) {
                --attempt;
                continue;
            }
            return fail(systemReason(errno));
        }
        handle_ = fd;
        // A file the user made readable to others, or to no one, keeps that
        // when it is replaced.
        struct stat st;
        if (existing_ == Existing::Replace && ::stat(destination_.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            ::fchmod(fd, st.st_mode & 07777);
#endif
        temporary_ = name;
        return true;
    }
    return fail("no free name for a temporary file beside it");
}

bool OutputFile::write(const void *data, size_t size) {
    if (failed_)
        return false;
    if (!isOpen())
        return fail("the file is not open");
    const char *at = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
#ifdef _WIN32
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(asHandle(handle_), at + done, chunk, &wrote, nullptr))
            return fail(systemReason(GetLastError()));
        if (wrote == 0)
            return fail(systemReason(ERROR_DISK_FULL));
        done += wrote;
#else
        const ssize_t n = ::write(static_cast<int>(handle_), at + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(systemReason(errno));
        }
        // A file that takes nothing, and says no more, is as full as a disk
        // that says so.
        if (n == 0)
            return fail(systemReason(ENOSPC));
        done += static_cast<size_t>(n);
#endif
    }
    return true;
}

bool OutputFile::commit() {
    if (!isOpen()) {
        fail("the file is not open");
        discard();
        return false;
    }
    if (failed_) {
        discard();
        return false;
    }
#ifdef _WIN32
    HANDLE h = asHandle(handle_);
    handle_ = kNoHandle;
    const bool flushed = FlushFileBuffers(h) != 0;
    const DWORD flushCode = GetLastError();
    const bool closed = CloseHandle(h) != 0;
    const DWORD closeCode = GetLastError();
    if (!flushed || !closed) {
        fail(systemReason(!flushed ? flushCode : closeCode));
        removeTemporary();
        return false;
    }
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (existing_ == Existing::Replace)
        flags |= MOVEFILE_REPLACE_EXISTING;
    if (!MoveFileExA(temporary_.c_str(), destination_.c_str(), flags)) {
        const DWORD code = GetLastError();
        nameTaken_ = existing_ == Existing::Keep &&
                     (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS);
        fail(systemReason(code));
        removeTemporary();
        return false;
    }
    temporary_.clear();
    return true;
#else
    const int fd = static_cast<int>(handle_);
    handle_ = kNoHandle;
    // Where a disk takes data into its cache and finds no room only when
    // writing it out, this is where the full disk shows.
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const int syncCode = rc == 0 ? 0 : errno;
    const int closeCode = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    if (syncCode != 0 || closeCode != 0) {
        fail(systemReason(syncCode != 0 ? syncCode : closeCode));
        removeTemporary();
        return false;
    }
    int renameCode = 0;
    if (existing_ == Existing::Replace)
        renameCode = ::rename(temporary_.c_str(), destination_.c_str()) == 0 ? 0 : errno;
    else
        renameCode = renameWithoutReplacing(temporary_.c_str(), destination_.c_str());
    if (renameCode != 0) {
        nameTaken_ = existing_ == Existing::Keep && renameCode == EEXIST;
        fail(systemReason(renameCode));
        removeTemporary();
        return false;
    }
    temporary_.clear();
    const int folderCode = syncFolder(destination_);
    if (folderCode != 0)
        return fail(systemReason(folderCode));
    return true;
#endif
}

bool writeWholeFile(const std::string &target, const void *data, size_t size, std::string &error,
                    Existing existing) {
    OutputFile file(target, existing);
    if (file.open() && file.write(data, size) && file.commit())
        return true;
    error = file.error();
    return false;
}

} // namespace files
