/*
 * Makes a throwaway directory that discovery accepts as a board drive, by putting a firmware
 * string into a reply file and pointing KAVO_DRIVES at the directory. The constructor stops at the
 * first step that fails, with the reason in error_ and ok_ still false.
 */
#include "temp_drive.h"

#include "device_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The reply file must reach past the identification block at 0x8000, which
// discovery reads as one 2048-byte unbuffered read.
constexpr size_t kReplyFileSize = 0x10000;
constexpr char kFirmware[] = "KDX_PCB02_FW303";

} // namespace

TempBoardDrive::TempBoardDrive() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kavo-bench-drive-XXXXXX";
    // mkdtemp overwrites the X's in place, so it gets a writable, NUL-ended copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error_ = "cannot create " + pattern + ": " + std::strerror(errno);
        return;
    }
    // Set before the later steps, so the destructor removes the directory even when one of them
    // fails.
    path_ = name.data();

    std::vector<char> reply(kReplyFileSize, '\0');
    std::memcpy(reply.data() + kFirmwareOffset, kFirmware, sizeof kFirmware);
    std::ofstream out(path_ + "/" + kReplyFile, std::ios::binary);
    out.write(reply.data(), static_cast<std::streamsize>(reply.size()));
    // Closed before the test, so a failed flush shows up too.
    out.close();
    if (!out) {
        error_ = "cannot write the reply file in " + path_;
        return;
    }

    const std::string drives = "E=" + path_;
    if (setenv("KAVO_DRIVES", drives.c_str(), 1) != 0) {
        error_ = "cannot set KAVO_DRIVES";
        return;
    }
    if (findDevice(0) == 0) {
        error_ = "discovery did not find the drive at " + path_;
        return;
    }
    ok_ = true;
}

TempBoardDrive::~TempBoardDrive() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}
