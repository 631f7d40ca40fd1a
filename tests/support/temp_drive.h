// A temporary directory standing in for the board's removable drive: it
// holds the reply file with the identification block and is named as a
// drive letter in KAVO_DRIVES for its lifetime. No test framework here, so
// the benchmarks use it too.
//
//   TempDrive drive;                 // E=<dir>, reply file in place
//   findDevice(0);                   // discovery finds it
//   drive.putRomWindow(bytes); ... drive.commandFile();
#pragma once

#include "byte_pattern.h"

#include <filesystem>
#include <string>

namespace testsupport {

inline constexpr char kTestFirmware[] = "KDX_PCB02_FW303";

Bytes readBytes(const std::filesystem::path &path);
// Replaces the file; false when it could not be written whole.
bool writeBytes(const std::filesystem::path &path, const Bytes &bytes);

// A fresh directory below base (the system's temporary directory, $TMPDIR
// or /tmp, unless named), removed with everything in it at the end.
class TempRoot {
public:
    explicit TempRoot(std::string base = {});
    ~TempRoot();
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;
    // Empty when the directory could not be made.
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A directory name under parent that holds a reply file (pattern bytes
// around the identification block), or none at all.
std::filesystem::path makeDriveDir(const std::filesystem::path &parent, const std::string &name,
                                   bool withReply);

class TempDrive {
public:
    // base: where the temporary directory goes (/dev/shm for a file system
    // that refuses direct I/O).
    explicit TempDrive(const std::string &base = {}, char letter = 'E');
    // Clears KAVO_DRIVES and forgets the board the device layer found.
    ~TempDrive();
    TempDrive(const TempDrive &) = delete;
    TempDrive &operator=(const TempDrive &) = delete;

    // Empty when set-up failed; error() says why.
    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    const std::filesystem::path &dir() const { return dir_; }
    std::filesystem::path file(const char *name) const { return dir_ / name; }

    Bytes commandFile() const;
    bool hasCommandFile() const;
    void removeCommandFile() const;
    // A directory in place of the command file: every create of it fails.
    void blockCommandFile() const;
    Bytes reply() const;
    // Bytes at offset 0 of the reply file; the identification block stays.
    void putReplyHead(const Bytes &bytes) const;
    void putReply(const Bytes &bytes) const;
    void putRomWindow(const Bytes &bytes) const;

private:
    TempRoot root_;
    std::filesystem::path dir_;
    std::string error_;
};

} // namespace testsupport
