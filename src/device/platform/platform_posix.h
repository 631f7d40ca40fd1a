// POSIX file and volume services. Drive letters stand for mounted removable
// volumes, or, when KAVO_DRIVES is set, for the directories it names.
#pragma once

#include "device/platform/platform.h"

#include <mutex>
#include <string>
#include <sys/types.h>

namespace platform {

class PosixPlatform : public Platform {
public:
    uint32_t presentDrives() override;
    int driveType(const char *root) override;
    bool volumeLabel(const char *root, char *label, uint32_t size) override;
    bool holdDrive(char letter) override;
    std::unique_ptr<DriveLock> lockDrive(char letter, const std::string &program,
                                         DriveHolder &holder, std::string &problem) override;
    FileHandle openUnbuffered(const char *path) override;
    FileHandle openForReading(const char *path) override;
    FileHandle createForWriting(const char *path) override;
    bool setPosition(FileHandle file, uint32_t offset) override;
    bool readFile(FileHandle file, void *dst, uint32_t len, uint32_t *done) override;
    bool writeFile(FileHandle file, const void *src, uint32_t len, uint32_t *done) override;
    bool closeFile(FileHandle file) override;

protected:
    // Pushes a written file's data to the device (fdatasync); 0 on success,
    // else an errno value.
    virtual int syncData(int fd);

private:
    // The board's volume, known by where it is mounted and by the identity
    // of its root directory: a later mount elsewhere cannot take its letter,
    // and an unmounted mount point (a plain directory again) is not it.
    struct HeldDrive {
        char letter = 0;
        std::string root;
        std::string label;
        dev_t device = 0;
        ino_t inode = 0;
    };
    bool heldRoot(char letter, std::string &root, std::string *label);
    bool mapPath(const char *path, std::string &out);
    int openMapped(const char *path, int flags, mode_t mode = 0);

    std::mutex heldMutex_;
    HeldDrive held_;
};

} // namespace platform
