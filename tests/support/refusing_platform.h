// The system's platform with one kind of write refused: every call goes to
// the operating system as usual, except a write whose bytes the test's rule
// picks, which fails as a board that did not take it would. Installed as
// the device layer's platform for its lifetime.
//
//   RefusingPlatform refuse([](const uint8_t *data, uint32_t len) { ... });
#pragma once

#include "device/platform/platform.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace testsupport {

class RefusingPlatform final : public platform::Platform {
public:
    using Rule = std::function<bool(const uint8_t *data, uint32_t len)>;

    explicit RefusingPlatform(Rule refuse);
    ~RefusingPlatform() override;
    RefusingPlatform(const RefusingPlatform &) = delete;
    RefusingPlatform &operator=(const RefusingPlatform &) = delete;

    int refused() const { return refused_; }

    uint32_t presentDrives() override;
    int driveType(const char *root) override;
    bool volumeLabel(const char *root, char *label, uint32_t size) override;
    bool holdDrive(char letter) override;
    std::unique_ptr<platform::DriveLock> lockDrive(char letter, const std::string &program,
                                                   platform::DriveHolder &holder,
                                                   std::string &problem) override;
    platform::FileHandle openUnbuffered(const char *path) override;
    platform::FileHandle openForReading(const char *path) override;
    platform::FileHandle createForWriting(const char *path) override;
    bool setPosition(platform::FileHandle file, uint32_t offset) override;
    bool readFile(platform::FileHandle file, void *dst, uint32_t len, uint32_t *done) override;
    bool writeFile(platform::FileHandle file, const void *src, uint32_t len,
                   uint32_t *done) override;
    bool closeFile(platform::FileHandle file) override;

private:
    Rule refuse_;
    std::atomic<int> refused_{0};
    platform::Platform &system_;
    platform::Platform *previous_;
};

} // namespace testsupport
