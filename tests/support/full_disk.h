// A file system with no room left: a tmpfs of a few KiB mounted for the
// test, its free space taken by a filler file once the test's own files are
// in place. Mounting needs root (as the CI runs the tests); elsewhere
// mounted() is false and skipReason() says why, for GTEST_SKIP.
//
//   FullDisk disk;
//   if (!disk.mounted()) GTEST_SKIP() << disk.skipReason();
//   ... put the files that must survive into disk.dir() ...
//   disk.fill();
//   ... run what writes there: it must fail with "No space left on device"
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

class FullDisk {
public:
    explicit FullDisk(size_t kib = 64);
    // Unmounts and removes the mount point.
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return mounted_; }
    const std::string &skipReason() const { return skipReason_; }
    const std::string &dir() const { return dir_; }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    // The filler's name in dir(): a listing of the folder shows it.
    static constexpr const char *kFiller = ".filler";

    // Writes the filler until the file system refuses another byte; false
    // when it never did.
    bool fill() const;

private:
    std::string parent_;
    std::string dir_;
    std::string skipReason_;
    bool mounted_ = false;
};

// The system's words for a full disk, as the program reports them.
std::string noSpaceReason();

} // namespace testsupport
