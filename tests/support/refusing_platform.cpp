/*
 * Acts as the device layer's platform and passes calls on to the system platform, except for
 * writes that a given rule turns down. The rule is asked in writeFile() alone, before the system
 * sees the data, so opens, reads and closes behave as usual. File handles are the system's own and
 * pass through unchanged.
 */
#include "refusing_platform.h"

namespace testsupport {

// Calls go to systemPlatform(), not to previous_, so an emulated board installed earlier is
// bypassed while this object lives.
RefusingPlatform::RefusingPlatform(Rule refuse)
    : refuse_(std::move(refuse)), system_(platform::systemPlatform()),
      previous_(platform::install(this)) {}

// Puts back what was installed before, so stacked platforms must be destroyed in reverse order of
// their creation.
RefusingPlatform::~RefusingPlatform() {
    platform::install(previous_);
}

uint32_t RefusingPlatform::presentDrives() {
    return system_.presentDrives();
}

int RefusingPlatform::driveType(const char *root) {
    return system_.driveType(root);
}

bool RefusingPlatform::volumeLabel(const char *root, char *label, uint32_t size) {
    return system_.volumeLabel(root, label, size);
}

bool RefusingPlatform::holdDrive(char letter) {
    return system_.holdDrive(letter);
}

std::unique_ptr<platform::DriveLock> RefusingPlatform::lockDrive(char letter,
                                                                 const std::string &program,
                                                                 platform::DriveHolder &holder,
                                                                 std::string &problem) {
    return system_.lockDrive(letter, program, holder, problem);
}

platform::FileHandle RefusingPlatform::openUnbuffered(const char *path) {
    return system_.openUnbuffered(path);
}

platform::FileHandle RefusingPlatform::openForReading(const char *path) {
    return system_.openForReading(path);
}

platform::FileHandle RefusingPlatform::createForWriting(const char *path) {
    return system_.createForWriting(path);
}

bool RefusingPlatform::setPosition(platform::FileHandle file, uint32_t offset) {
    return system_.setPosition(file, offset);
}

bool RefusingPlatform::readFile(platform::FileHandle file, void *dst, uint32_t len,
                                uint32_t *done) {
    return system_.readFile(file, dst, len, done);
}

bool RefusingPlatform::writeFile(platform::FileHandle file, const void *src, uint32_t len,
                                 uint32_t *done) {
    // An empty rule refuses nothing. The rule sees the bytes and their length, not which file they
    // are for. A refused write leaves the file and its position as they were, and done must not be
    // null.
    if (refuse_ && refuse_(static_cast<const uint8_t *>(src), len)) {
        ++refused_;
        *done = 0;
        return false;
    }
    return system_.writeFile(file, src, len, done);
}

bool RefusingPlatform::closeFile(platform::FileHandle file) {
    return system_.closeFile(file);
}

} // namespace testsupport
