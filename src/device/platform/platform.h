// The operating system's file and volume services that the device link
// needs, and nothing more. Paths are drive paths ("E:\CMD.CMD") or, for the
// user's own files, whatever the operating system takes.
#pragma once

#include <cstdint>

namespace platform {

struct File; // one open file; each implementation defines it
using FileHandle = File *;

inline constexpr int kDriveUnknown = 0;
inline constexpr int kDriveNoRootDir = 1;
inline constexpr int kDriveRemovable = 2; // the board's kind

// Bit n set: drive letter 'A' + n exists.
uint32_t presentDrives();
// Kind of the drive whose root is a letter and a colon ("E:").
int driveType(const char *root);
// Label of that drive into label (size bytes, NUL-terminated); false when
// it cannot be told.
bool volumeLabel(const char *root, char *label, uint32_t size);

// Opens an existing file so that every read reaches the device; shared for
// reading and writing. nullptr on failure.
FileHandle openUnbuffered(const char *path);
// Opens an existing file for ordinary cached reading, shared likewise.
FileHandle openForReading(const char *path);
// Creates the file, replacing an existing one, for writing without sharing.
FileHandle createForWriting(const char *path);

// Moves the file position to offset bytes from the start.
bool setPosition(FileHandle file, uint32_t offset);
// One read of up to len bytes at the file position; *done gets the count.
// Unbuffered files take any buffer and length: alignment is handled here.
bool readFile(FileHandle file, void *dst, uint32_t len, uint32_t *done);
// One write of len bytes at the file position; *done gets the count.
bool writeFile(FileHandle file, const void *src, uint32_t len, uint32_t *done);

// False when the system reports that data did not reach the file.
bool closeFile(FileHandle file);

} // namespace platform
