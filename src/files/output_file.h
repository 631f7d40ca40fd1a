// Every file the program writes for the user (dumps, saves, backups,
// pictures, the saved log) goes through here: into a temporary file beside
// the target, every write checked, the data synced to the disk, then renamed
// over the target and the folder synced. Until the rename the target is
// untouched, so a full disk, a pulled plug or a failed write costs the new
// file only, never the one that was there.
//
// Paths are the system's own bytes for a name (QFile::encodeName of a
// QString); the reasons are "<target>: <the system's words>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace files {

// What a finished file does to a file already at its name.
enum class Existing {
    Replace, // the new file takes its place
    Keep,    // the old file stays and commit() fails (nameTaken() is then true)
};

class OutputFile {
public:
    explicit OutputFile(std::string target, Existing existing = Existing::Replace);
    // A file never committed is removed, and the target stays as it was.
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the temporary file. False, with error(), when the folder
    // takes no new file.
    bool open();
    // All of size bytes or false. The first failure sticks: later writes
    // and commit() fail with its reason.
    bool write(const void *data, size_t size);
    // Syncs, closes, renames over the target and syncs the folder. False,
    // with error(), on any failure; the temporary file is gone either way.
    bool commit();
    // Drops what was written; the target stays as it was.
    void discard();

    bool isOpen() const;
    const std::string &target() const { return target_; }
    const std::string &error() const { return error_; }
    // Existing::Keep only: commit() failed because a file had that name.
    bool nameTaken() const { return nameTaken_; }

private:
    bool fail(const std::string &reason);
    void removeTemporary();

    std::string target_;
    std::string destination_; // the target, or the file a link there names
    std::string temporary_;
    Existing existing_;
    std::string error_;
    bool nameTaken_ = false;
    bool failed_ = false;
    // The open temporary file: a descriptor, or on Windows a HANDLE.
    intptr_t handle_ = -1;
};

// The whole of data as the file target; false with error set otherwise.
bool writeWholeFile(const std::string &target, const void *data, size_t size, std::string &error,
                    Existing existing = Existing::Replace);

} // namespace files
