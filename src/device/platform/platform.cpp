// The platform in use, and the free functions that go through it.
#include "device/platform/platform.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<Platform *> installed{nullptr};

// A platform that passes a path on to another one has already named that
// one as the owner.
FileHandle owned(Platform &by, FileHandle file) {
    if (file != nullptr && file->owner == nullptr) {
        file->owner = &by;
    }
    return file;
}

// A handle goes back to the platform that opened it: closing a file through
// another platform's idea of a file would misread it.
Platform *ownerOf(FileHandle file) {
    return file != nullptr && file->owner != nullptr ? file->owner : nullptr;
}

} // namespace

Platform &current() {
    Platform *chosen = installed.load();
    return chosen != nullptr ? *chosen : systemPlatform();
}

Platform *install(Platform *replacement) {
    Platform *previous = installed.exchange(replacement);
    return previous != nullptr ? previous : &systemPlatform();
}

std::unique_ptr<DriveLock> Platform::lockDrive(char, const std::string &, DriveHolder &,
                                               std::string &) {
    return std::make_unique<DriveLock>();
}

uint32_t presentDrives() {
    return current().presentDrives();
}

int driveType(const char *root) {
    return current().driveType(root);
}

bool volumeLabel(const char *root, char *label, uint32_t size) {
    return current().volumeLabel(root, label, size);
}

bool holdDrive(char letter) {
    return current().holdDrive(letter);
}

std::unique_ptr<DriveLock> lockDrive(char letter, const std::string &program, DriveHolder &holder,
                                     std::string &problem) {
    return current().lockDrive(letter, program, holder, problem);
}

FileHandle openUnbuffered(const char *path) {
    Platform &p = current();
    return owned(p, p.openUnbuffered(path));
}

FileHandle openForReading(const char *path) {
    Platform &p = current();
    return owned(p, p.openForReading(path));
}

FileHandle createForWriting(const char *path) {
    Platform &p = current();
    return owned(p, p.createForWriting(path));
}

bool setPosition(FileHandle file, uint32_t offset) {
    Platform *p = ownerOf(file);
    return p != nullptr && p->setPosition(file, offset);
}

bool readFile(FileHandle file, void *dst, uint32_t len, uint32_t *done) {
    Platform *p = ownerOf(file);
    return p != nullptr && p->readFile(file, dst, len, done);
}

bool writeFile(FileHandle file, const void *src, uint32_t len, uint32_t *done) {
    Platform *p = ownerOf(file);
    return p != nullptr && p->writeFile(file, src, len, done);
}

bool closeFile(FileHandle file) {
    Platform *p = ownerOf(file);
    return p != nullptr && p->closeFile(file);
}

} // namespace platform
