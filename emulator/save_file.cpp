/*
 * Loads whole files into memory and writes changed images back to disk. An image goes to a
 * temporary file first, which takes the real name only once its bytes are flushed. stored_ holds
 * the image last known to be on disk, so an unchanged one costs no I/O.
 */
#include "save_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace board {

bool readWholeFile(const std::string &path, std::vector<uint8_t> &data, bool &exists,
                   std::string &error) {
    data.clear();
    exists = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        error = path + ": " + std::strerror(errno);
        return false;
    }
    exists = true;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

bool SaveFile::sync(const std::vector<uint8_t> &image, std::string &error) {
    // A file that did not exist has an empty stored_, so an empty image creates no file.
    if (!enabled() || image == stored_)
        return true;
    const std::string temp = path_ + ".kavo-board.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < image.size()) {
        const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = temp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        // write may take fewer bytes than asked: if 4096 of 32768 go out, the next pass sends
        // 28672 from offset 4096.
        done += static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    // close can overwrite errno, so the fsync error is kept before it runs.
    const int syncErrno = errno;
    if (::close(fd) != 0 || !synced) {
        error = temp + ": " + std::strerror(synced ? errno : syncErrno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        error = path_ + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Updated only after the rename, so any failure above leaves the difference in place for the
    // next call.
    stored_ = image;
    return true;
}

} // namespace board
