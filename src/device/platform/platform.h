// The operating system's file and volume services that the device link
// needs, and nothing more. Paths are drive paths ("E:\CMD.CMD") or, for the
// user's own files, whatever the operating system takes.
//
// The services are one interface chosen at run time: the system's own by
// default, another one (a board held in memory, a recorder) when a test
// installs it. The free functions below are what the device layer calls;
// they go through the platform installed at the moment.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Platform;

// One open file. Each platform derives its own; the free functions hand a
// file back to the platform that opened it, even when another one has been
// installed since.
class File {
public:
    virtual ~File() = default;
    Platform *owner = nullptr;
};
using FileHandle = File *;

// The process that has claimed a board, as it named itself; pid 0 when it
// cannot be told.
struct DriveHolder {
    long pid = 0;
    std::string program;
};

// One process's claim on one board, for as long as the object lives. The
// system drops the claim of a process that dies, however it dies.
class DriveLock {
public:
    virtual ~DriveLock() = default;
};

inline constexpr int kDriveNoRootDir = 1;
inline constexpr int kDriveRemovable = 2; // the board's kind

class Platform {
public:
    virtual ~Platform() = default;

    // Bit n set: drive letter 'A' + n exists.
    virtual uint32_t presentDrives() = 0;
    // Kind of the drive whose root is a letter and a colon ("E:").
    virtual int driveType(const char *root) = 0;
    // Label of that drive into label (size bytes, NUL-terminated); false
    // when it cannot be told.
    virtual bool volumeLabel(const char *root, char *label, uint32_t size) = 0;
    // From now on the letter stands for the volume it names at this moment,
    // wherever later scans would put that letter, until another letter is
    // held; once that volume is gone the letter names nothing. False when
    // the letter names no volume now.
    virtual bool holdDrive(char letter) = 0;
    // Claims the volume the letter names now for this process, under the
    // volume's own identity, so that a process that knows it by another
    // letter (or another mount of it) is kept out too. program names this
    // process to the others. nullptr when another process has it (holder
    // then names it) or when no claim can be made (problem says why). The
    // default, for boards no other process can reach, claims nothing.
    virtual std::unique_ptr<DriveLock> lockDrive(char letter, const std::string &program,
                                                 DriveHolder &holder, std::string &problem);

    // Opens an existing file so that every read reaches the device; shared
    // for reading and writing. nullptr on failure.
    virtual FileHandle openUnbuffered(const char *path) = 0;
    // Opens an existing file of the user's for ordinary cached reading,
    // shared likewise. The path is the operating system's own: a name that
    // starts with a letter and a colon is not a drive path here.
    virtual FileHandle openForReading(const char *path) = 0;
    // Creates the file, replacing an existing one, for writing without
    // sharing. What is written to it is on the device when writeFile
    // returns, or at the latest when closeFile does.
    virtual FileHandle createForWriting(const char *path) = 0;

    // Moves the file position to offset bytes from the start.
    virtual bool setPosition(FileHandle file, uint32_t offset) = 0;
    // One read of up to len bytes at the file position; *done gets the
    // count. Unbuffered files take any buffer and length: alignment is
    // handled here.
    virtual bool readFile(FileHandle file, void *dst, uint32_t len, uint32_t *done) = 0;
    // One write of len bytes at the file position; *done gets the count.
    virtual bool writeFile(FileHandle file, const void *src, uint32_t len, uint32_t *done) = 0;
    // False when the system reports that data did not reach the file.
    virtual bool closeFile(FileHandle file) = 0;
};

// The operating system's platform, alive for the whole process.
Platform &systemPlatform();
// The platform the free functions use now.
Platform &current();
// Installs another platform (nullptr: the system's again) and returns the
// one it replaces. Meant for start-up and tests: no file may be opened
// while it runs.
Platform *install(Platform *replacement);

uint32_t presentDrives();
int driveType(const char *root);
bool volumeLabel(const char *root, char *label, uint32_t size);
bool holdDrive(char letter);
std::unique_ptr<DriveLock> lockDrive(char letter, const std::string &program, DriveHolder &holder,
                                     std::string &problem);
FileHandle openUnbuffered(const char *path);
FileHandle openForReading(const char *path);
FileHandle createForWriting(const char *path);
bool setPosition(FileHandle file, uint32_t offset);
bool readFile(FileHandle file, void *dst, uint32_t len, uint32_t *done);
bool writeFile(FileHandle file, const void *src, uint32_t len, uint32_t *done);
bool closeFile(FileHandle file);

} // namespace platform
