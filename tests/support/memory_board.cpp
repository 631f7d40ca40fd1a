/*
 * Answers the device layer's drive and file calls from a board model in the same process.
 * channelOf() first sorts a path: board files get a BoardFile handle, while paths without a drive
 * letter go to the system platform, whose handles name it as owner. Reads come straight from the
 * model; command writes gather in the handle and reach the model when it is closed. mutex_ covers
 * the model, the plugged state and the write log during these calls, but setPosition() does not
 * take it, so a handle belongs to one thread at a time.
 */
#include "memory_board.h"

#include "options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Channel is private to MemoryBoard, so the handle stores it as an int and readFile() casts it
// back.
struct BoardFile : platform::File {
    int channel = 0;
    bool writing = false;
    uint64_t position = 0;
    std::vector<uint8_t> data; // what a command-file write collected
};

// The cast is unchecked: the handle must be one that openChannel() or createForWriting() made as a
// BoardFile.
BoardFile *boardFile(platform::FileHandle file) {
    return static_cast<BoardFile *>(file);
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Ignores ASCII case. The final comparison is true only when both strings end together, so
// "CMD.CM" does not match "CMD.CMD".
bool sameName(const char *a, const char *b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (upper(*a) != upper(*b)) {
            return false;
        }
    }
    return *a == *b;
}

} // namespace

std::unique_ptr<board::Board> boardFromArgs(const std::vector<std::string> &args) {
    std::vector<std::string> line{"memory"}; // the mount point it does not need
    line.insert(line.end(), args.begin(), args.end());
    board::Options options;
    std::string error;
    if (!board::parseOptions(line, options, error)) {
        throw std::runtime_error("board arguments: " + error);
    }
    // Silently dropping a save write-back or a log would let a test pass on
    // what the board never did.
    if (!options.savePath.empty() || !options.logPath.empty()) {
        throw std::runtime_error("board arguments: --save and --log need the FUSE board");
    }
    board::Slot slot;
    if (!board::makeSlot(options, board::systemClock(), slot, error)) {
        throw std::runtime_error("board arguments: " + error);
    }
    auto model = std::make_unique<board::Board>(std::move(slot.cartridge), options.firmware);
    model->setOptions(board::boardOptions(options));
    return model;
}

MemoryBoard::MemoryBoard(std::unique_ptr<board::Board> model, char letter, std::string label)
    : model_(std::move(model)), letter_(upper(letter)), label_(std::move(label)) {
    // Installed last, once the members are set, since calls may arrive as soon as the platform is
    // in place.
    previous_ = platform::install(this);
}

MemoryBoard::~MemoryBoard() {
    platform::install(previous_);
}

std::vector<std::vector<uint8_t>> MemoryBoard::commandWrites() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

void MemoryBoard::unplug() {
    std::lock_guard<std::mutex> lock(mutex_);
    plugged_ = false;
}

// Unplugged by the test, or gone by the board's own fault options.
bool MemoryBoard::present() const {
    return plugged_ && model_->connected();
}

// Needs mutex_ held, because it asks present(). For letter E, "e:\cmd.cmd" gives Command,
// "E:\SAVE.BIN" and "C:\CMD.CMD" give None, and "/tmp/a.sav" gives None with other set. An
// unplugged board turns its own paths into None without setting other, so they do not fall through
// to the system.
MemoryBoard::Channel MemoryBoard::channelOf(const char *path, bool &other) const {
    other = false;
    if (path == nullptr || path[0] == '\0') {
        return Channel::None;
    }
    const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    if (!letter || path[1] != ':') {
        other = true;
        return Channel::None;
    }
    if (!present() || upper(path[0]) != letter_) {
        return Channel::None;
    }
    const char *name = path + 2;
    while (*name == '\\' || *name == '/') {
        ++name;
    }
    if (sameName(name, "CMD.CMD")) {
        return Channel::Command;
    }
    if (sameName(name, "V-DRIVER.DMP")) {
        return Channel::Reply;
    }
    if (sameName(name, "DUMP.ROM")) {
        return Channel::Window;
    }
    return Channel::None;
}

uint32_t MemoryBoard::presentDrives() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Bit 0 stands for A, so a board at E reports 1 << 4, which is 16.
    return present() ? 1u << (letter_ - 'A') : 0;
}

int MemoryBoard::driveType(const char *root) {
    std::lock_guard<std::mutex> lock(mutex_);
    return present() && root != nullptr && upper(root[0]) == letter_ && root[1] == ':'
               ? platform::kDriveRemovable
               : platform::kDriveNoRootDir;
}

bool MemoryBoard::volumeLabel(const char *root, char *label, uint32_t size) {
    if (label == nullptr || size == 0) {
        return false;
    }
    label[0] = '\0';
    // driveType() takes mutex_ itself, and the mutex is not recursive, so this method must not
    // hold it here.
    if (driveType(root) != platform::kDriveRemovable) {
        return false;
    }
    // snprintf cuts the label to fit: a size of 5 turns "KAVOBOARD" into "KAVO".
    std::snprintf(label, size, "%s", label_.c_str());
    return true;
}

bool MemoryBoard::holdDrive(char letter) {
    std::lock_guard<std::mutex> lock(mutex_);
    return present() && upper(letter) == letter_;
}

platform::FileHandle MemoryBoard::openChannel(const char *path) {
    bool other = false;
    Channel channel;
    {
        // The lock covers only the lookup, so opening a system file does not hold up threads using
        // the board.
        std::lock_guard<std::mutex> lock(mutex_);
        channel = channelOf(path, other);
    }
    if (other) {
        platform::Platform &system = platform::systemPlatform();
        platform::FileHandle file = system.openUnbuffered(path);
        // Handed back through the system platform, which opened it.
        if (file != nullptr) {
            file->owner = &system;
        }
        return file;
    }
    if (channel != Channel::Reply && channel != Channel::Window) {
        return nullptr;
    }
    auto *file = new BoardFile;
    file->channel = static_cast<int>(channel);
    return file;
}

platform::FileHandle MemoryBoard::openUnbuffered(const char *path) {
    return openChannel(path);
}

// Only the user's own files are opened so; none is on the board.
platform::FileHandle MemoryBoard::openForReading(const char *path) {
    platform::Platform &system = platform::systemPlatform();
    platform::FileHandle file = system.openForReading(path);
    if (file != nullptr) {
        file->owner = &system;
    }
    return file;
}

platform::FileHandle MemoryBoard::createForWriting(const char *path) {
    bool other = false;
    Channel channel;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        channel = channelOf(path, other);
    }
    if (other) {
        platform::Platform &system = platform::systemPlatform();
        platform::FileHandle file = system.createForWriting(path);
        if (file != nullptr) {
            file->owner = &system;
        }
        return file;
    }
    // The board's disk has the three files and makes no others.
    if (channel != Channel::Command) {
        return nullptr;
    }
    auto *file = new BoardFile;
    file->channel = static_cast<int>(channel);
    file->writing = true;
    return file;
}

bool MemoryBoard::setPosition(platform::FileHandle file, uint32_t offset) {
    if (file == nullptr) {
        return false;
    }
    // Stored without a range check: a read hands the offset to the model, and a write past the
    // gathered bytes fills the gap with zeros.
    boardFile(file)->position = offset;
    return true;
}

bool MemoryBoard::readFile(platform::FileHandle handle, void *dst, uint32_t len, uint32_t *done) {
    if (handle == nullptr || (dst == nullptr && len != 0) || done == nullptr) {
        return false;
    }
    *done = 0;
    BoardFile *file = boardFile(handle);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!present() || file->writing) {
        return false;
    }
    auto *bytes = static_cast<uint8_t *>(dst);
    const int64_t got = static_cast<Channel>(file->channel) == Channel::Reply
                            ? model_->readReply(file->position, bytes, len)
                            : model_->readWindow(file->position, bytes, len);
    // A read the board fails (its fault options, or gone) fails here too.
    if (got < 0) {
        return false;
    }
    // Advances by what the model gave, not by len, so after a short read, which still returns
    // true, the next one continues from the right place.
    file->position += static_cast<uint64_t>(got);
    *done = static_cast<uint32_t>(got);
    return true;
}

bool MemoryBoard::writeFile(platform::FileHandle handle, const void *src, uint32_t len,
                            uint32_t *done) {
    if (handle == nullptr || (src == nullptr && len != 0) || done == nullptr) {
        return false;
    }
    *done = 0;
    BoardFile *file = boardFile(handle);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!present() || !file->writing) {
        return false;
    }
    const auto *bytes = static_cast<const uint8_t *>(src);
    // With nothing gathered yet, a write of 512 bytes at position 512 grows data to 1024 and
    // leaves the first 512 zero. A write over earlier bytes replaces them and does not shrink
    // data.
    const size_t end = static_cast<size_t>(file->position) + len;
    if (file->data.size() < end) {
        file->data.resize(end);
    }
    std::copy(bytes, bytes + len, file->data.begin() + static_cast<std::ptrdiff_t>(file->position));
    file->position = end;
    *done = len;
    return true;
}

// Only a writing handle touches the model here. The gathered command goes over in one receive()
// under the lock, so no read falls between its parts. If the board is gone by now, the bytes are
// dropped and the result is false; an empty file on a present board sends nothing and succeeds.
// The handle is freed either way.
bool MemoryBoard::closeFile(platform::FileHandle handle) {
    if (handle == nullptr) {
        return false;
    }
    BoardFile *file = boardFile(handle);
    bool ok = true;
    if (file->writing) {
        std::lock_guard<std::mutex> lock(mutex_);
        ok = present();
        if (ok && !file->data.empty()) {
            model_->receive(file->data.data(), file->data.size());
            writes_.push_back(file->data);
            // Frames the board lost by going away fail the close, as the
            // FUSE board fails it.
            ok = !model_->lastWriteLost();
        }
    }
    delete file;
    return ok;
}

} // namespace testsupport
