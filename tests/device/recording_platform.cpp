/*
 * Serves the device layer's file calls from a map of paths to bytes. Construction installs the
 * object as the current platform and destruction puts the earlier one back, so nested instances
 * must end in reverse order. Opening for reading copies the stored bytes into a new handle;
 * opening for writing starts an empty one, which writeFile extends. A finished write reaches
 * files, writes and events only in closeFile.
 */
#include "recording_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct RecordedFile : platform::File {
    std::string path;
    bool writing = false;
    bool failed = false;
    uint32_t position = 0;
    std::vector<uint8_t> data;
};

// The cast is unchecked: the handle must come from this platform and still be open.
RecordedFile *recorded(platform::FileHandle file) {
    return static_cast<RecordedFile *>(file);
}

} // namespace

RecordingPlatform::RecordingPlatform() : previous_(platform::install(this)) {}

RecordingPlatform::~RecordingPlatform() {
    platform::install(previous_);
}

uint32_t RecordingPlatform::presentDrives() {
    // E is bit 4, so the mask is 0x10.
    return 1u << ('E' - 'A');
}

int RecordingPlatform::driveType(const char *root) {
    return root[0] == 'E' ? platform::kDriveRemovable : platform::kDriveNoRootDir;
}

bool RecordingPlatform::volumeLabel(const char *root, char *label, uint32_t size) {
    std::snprintf(label, size, "%s", root[0] == 'E' ? "BOARD" : "");
    return root[0] == 'E';
}

bool RecordingPlatform::holdDrive(char letter) {
    return letter == 'E';
}

platform::FileHandle RecordingPlatform::openExisting(const char *path) {
    const auto it = files.find(path);
    if (it == files.end()) {
        return nullptr;
    }
    // The event is logged at open, not at each read. Without a backslash rfind gives npos, and
    // npos + 1 wraps to 0, which keeps the whole path.
    const std::string name(path);
    events.push_back("read " + name.substr(name.rfind('\\') + 1));
    auto *file = new RecordedFile;
    file->path = path;
    file->data = it->second;
    return file;
}

platform::FileHandle RecordingPlatform::openUnbuffered(const char *path) {
    return openExisting(path);
}

platform::FileHandle RecordingPlatform::openForReading(const char *path) {
    return openExisting(path);
}

platform::FileHandle RecordingPlatform::createForWriting(const char *path) {
    if (path[0] != 'E') {
        return nullptr;
    }
    auto *file = new RecordedFile;
    file->path = path;
    file->writing = true;
    // Attempts count from 0, so failWrite = 1 fails the second create and later ones succeed
    // again. The default of -1 matches none.
    file->failed = writeAttempts++ == failWrite;
    return file;
}

bool RecordingPlatform::setPosition(platform::FileHandle file, uint32_t offset) {
    recorded(file)->position = offset;
    return true;
}

bool RecordingPlatform::readFile(platform::FileHandle handle, void *dst, uint32_t len,
                                 uint32_t *done) {
    RecordedFile *file = recorded(handle);
    const size_t size = file->data.size();
    // Clamping first keeps size - from from wrapping. With 10 bytes stored, a read of 4 at 8 gives
    // 2, and one at 20 gives 0, still reported as success.
    const size_t from = std::min<size_t>(file->position, size);
    const size_t n = std::min<size_t>(len, size - from);
    std::memcpy(dst, file->data.data() + from, n);
    file->position += static_cast<uint32_t>(n);
    *done = static_cast<uint32_t>(n);
    return true;
}

bool RecordingPlatform::writeFile(platform::FileHandle handle, const void *src, uint32_t len,
                                  uint32_t *done) {
    RecordedFile *file = recorded(handle);
    if (file->failed) {
        *done = 0;
        return false;
    }
    const auto *bytes = static_cast<const uint8_t *>(src);
    // As a full disk lets a write through only in part, and says so only
    // in its count.
    const uint32_t taken = shortWrites && len > 0 ? len - 1 : len;
    file->data.insert(file->data.end(), bytes, bytes + taken);
    *done = taken;
    return true;
}

bool RecordingPlatform::closeFile(platform::FileHandle handle) {
    RecordedFile *file = recorded(handle);
    if (file->writing) {
        events.push_back(file->failed ? "fail" : "write");
        // A failed write leaves the file's earlier content in place and adds nothing to writes.
        if (!file->failed) {
            writes.push_back(file->data);
            files[file->path] = file->data;
        }
    }
    delete file;
    return true;
}
