#include "recording_platform.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

RecordingBoard &recordingBoard() {
    static RecordingBoard board;
    return board;
}

namespace platform {

struct File {
    std::string path;
    bool writing;
    bool failed;
    uint32_t position;
    std::vector<uint8_t> data;
};

uint32_t presentDrives() {
    return 1u << ('E' - 'A');
}

int driveType(const char *root) {
    return root[0] == 'E' ? kDriveRemovable : kDriveNoRootDir;
}

bool volumeLabel(const char *root, char *label, uint32_t size) {
    std::snprintf(label, size, "%s", root[0] == 'E' ? "BOARD" : "");
    return root[0] == 'E';
}

static FileHandle openExisting(const char *path) {
    RecordingBoard &board = recordingBoard();
    const auto it = board.files.find(path);
    if (it == board.files.end()) {
        return nullptr;
    }
    const std::string name(path);
    board.events.push_back("read " + name.substr(name.rfind('\\') + 1));
    return new File{path, false, false, 0, it->second};
}

FileHandle openUnbuffered(const char *path) {
    return openExisting(path);
}
FileHandle openForReading(const char *path) {
    return openExisting(path);
}

FileHandle createForWriting(const char *path) {
    if (path[0] != 'E') {
        return nullptr;
    }
    RecordingBoard &board = recordingBoard();
    const bool failed = board.writeAttempts++ == board.failWrite;
    return new File{path, true, failed, 0, {}};
}

bool setPosition(FileHandle file, uint32_t offset) {
    file->position = offset;
    return true;
}

bool readFile(FileHandle file, void *dst, uint32_t len, uint32_t *done) {
    const size_t size = file->data.size();
    const size_t from = std::min<size_t>(file->position, size);
    const size_t n = std::min<size_t>(len, size - from);
    std::memcpy(dst, file->data.data() + from, n);
    file->position += static_cast<uint32_t>(n);
    *done = static_cast<uint32_t>(n);
    return true;
}

bool writeFile(FileHandle file, const void *src, uint32_t len, uint32_t *done) {
    if (file->failed) {
        *done = 0;
        return false;
    }
    const auto *bytes = static_cast<const uint8_t *>(src);
    // As a full disk lets a write through only in part, and says so only
    // in its count.
    const uint32_t taken = recordingBoard().shortWrites && len > 0 ? len - 1 : len;
    file->data.insert(file->data.end(), bytes, bytes + taken);
    *done = taken;
    return true;
}

bool closeFile(FileHandle file) {
    RecordingBoard &board = recordingBoard();
    if (file->writing) {
        board.events.push_back(file->failed ? "fail" : "write");
        if (!file->failed) {
            board.writes.push_back(file->data);
            board.files[file->path] = file->data;
        }
    }
    delete file;
    return true;
}

} // namespace platform
