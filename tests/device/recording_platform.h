// A platform with one drive, E, held in memory: every create-and-write of a
// file is recorded as one write, any one of them can be made to fail, and
// reads are served from the files as they stand. Installed as the device
// layer's platform for its lifetime.
#pragma once

#include "device/platform/platform.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RecordingPlatform final : public platform::Platform {
public:
    RecordingPlatform();
    ~RecordingPlatform() override;
    RecordingPlatform(const RecordingPlatform &) = delete;
    RecordingPlatform &operator=(const RecordingPlatform &) = delete;

    std::map<std::string, std::vector<uint8_t>> files; // by drive path, "E:\CMD.CMD"
    std::vector<std::vector<uint8_t>> writes;          // command-file writes that succeeded
    std::vector<std::string> events;                   // "write", "fail", "read NAME"
    int failWrite = -1;                                // index of the write attempt to fail
    bool shortWrites = false; // writes take all but the last byte and report success
    int writeAttempts = 0;

    uint32_t presentDrives() override;
    int driveType(const char *root) override;
    bool volumeLabel(const char *root, char *label, uint32_t size) override;
    bool holdDrive(char letter) override;
    platform::FileHandle openUnbuffered(const char *path) override;
    platform::FileHandle openForReading(const char *path) override;
    platform::FileHandle createForWriting(const char *path) override;
    bool setPosition(platform::FileHandle file, uint32_t offset) override;
    bool readFile(platform::FileHandle file, void *dst, uint32_t len, uint32_t *done) override;
    bool writeFile(platform::FileHandle file, const void *src, uint32_t len,
                   uint32_t *done) override;
    bool closeFile(platform::FileHandle file) override;

private:
    platform::FileHandle openExisting(const char *path);
    platform::Platform *previous_;
};
