/*
 * Makes a directory, puts a reply file in it and names it in KAVO_DRIVES; the other methods read
 * or replace whole files there. Set-up stops at the first failed step and leaves the reason in
 * error_, so ok() comes before any other use. The variable and the device link belong to the whole
 * process, so only one TempDrive should live at a time.
 */
#include "temp_drive.h"

#include "device/device_link.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace testsupport {

Bytes readBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeBytes(const fs::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the file only here, so the stream is tested after the close, not
    // after the write.
    out.close();
    return static_cast<bool>(out);
}

TempRoot::TempRoot(std::string base) {
    std::error_code ignored;
    if (base.empty()) {
        base = fs::temp_directory_path(ignored).string();
    }
    std::string templ = base + "/kavo-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so templ holds the real name afterwards.
    if (mkdtemp(templ.data()) != nullptr) {
        path_ = templ;
    }
}

TempRoot::~TempRoot() {
    std::error_code ignored;
    if (!path_.empty()) {
        fs::remove_all(path_, ignored);
    }
}

fs::path makeDriveDir(const fs::path &parent, const std::string &name, bool withReply) {
    const fs::path dir = parent / name;
    fs::create_directories(dir);
    if (withReply) {
        // Discovery reads the identification as one 2048-byte read.
        Bytes reply = pattern(kFirmwareOffset + 2048, 1);
        // Clears 16 bytes for a 15-character name copied without its terminator, so the last one
        // stays 0 and ends the string.
        std::fill(reply.begin() + kFirmwareOffset, reply.begin() + kFirmwareOffset + 16, 0);
        std::copy(kTestFirmware, kTestFirmware + sizeof kTestFirmware - 1,
                  reply.begin() + kFirmwareOffset);
        writeBytes(dir / kReplyFile, reply);
    }
    return dir;
}

TempDrive::TempDrive(const std::string &base, char letter) : root_(base) {
    if (root_.path().empty()) {
        error_ = "cannot create a directory in " + base + ": " + std::strerror(errno);
        return;
    }
    dir_ = makeDriveDir(root_.path(), "board", true);
    if (!fs::exists(dir_ / kReplyFile)) {
        error_ = "cannot write the reply file in " + dir_.string();
        return;
    }
    const std::string drives = std::string(1, letter) + "=" + dir_.string();
    if (setenv("KAVO_DRIVES", drives.c_str(), 1) != 0) {
        error_ = "cannot set KAVO_DRIVES";
    }
}

TempDrive::~TempDrive() {
    unsetenv("KAVO_DRIVES");
    // Runs before root_ is destroyed, so the link is reset while the directory still exists.
    deviceLink() = DeviceLink{};
}

Bytes TempDrive::commandFile() const {
    return readBytes(file(kCommandFile));
}

bool TempDrive::hasCommandFile() const {
    return fs::exists(file(kCommandFile));
}

void TempDrive::removeCommandFile() const {
    std::error_code ignored;
    // remove_all takes a file or a directory, so this also undoes blockCommandFile().
    fs::remove_all(file(kCommandFile), ignored);
}

void TempDrive::blockCommandFile() const {
    removeCommandFile();
    fs::create_directory(file(kCommandFile));
}

Bytes TempDrive::reply() const {
    return readBytes(file(kReplyFile));
}

void TempDrive::putReplyHead(const Bytes &bytes) const {
    // writeBytes() truncates, so the old content is read first and written back behind the new
    // head.
    Bytes whole = reply();
    if (whole.size() < bytes.size()) {
        whole.resize(bytes.size());
    }
    std::copy(bytes.begin(), bytes.end(), whole.begin());
    writeBytes(file(kReplyFile), whole);
}

void TempDrive::putReply(const Bytes &bytes) const {
    writeBytes(file(kReplyFile), bytes);
}

void TempDrive::putRomWindow(const Bytes &bytes) const {
    writeBytes(file(kRomWindowFile), bytes);
}

} // namespace testsupport
