// A temporary directory standing in for the board's removable drive.
#pragma once

#include "device_link.h"
#include "frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

inline const char kFirmware[] = "KDX_PCB02_FW303";

// Bytes whose value tells their position, so a misplaced copy shows.
inline Bytes pattern(size_t len, uint32_t seed = 0) {
    Bytes out(len);
    for (size_t i = 0; i < len; ++i) {
        out[i] = static_cast<uint8_t>((i * 7 + (i >> 8) * 13 + seed) & 0xFF);
    }
    return out;
}

inline void writeBytes(const fs::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A directory that holds a reply file with an identification block, or a
// bare one.
inline fs::path makeDriveDir(const fs::path &base, const char *name, bool withReply) {
    const fs::path dir = base / name;
    fs::create_directories(dir);
    if (withReply) {
        Bytes reply = pattern(kFirmwareOffset + 2048, 1);
        std::fill(reply.begin() + kFirmwareOffset, reply.begin() + kFirmwareOffset + 16, 0);
        std::copy(kFirmware, kFirmware + sizeof kFirmware - 1, reply.begin() + kFirmwareOffset);
        writeBytes(dir / kReplyFile, reply);
    }
    return dir;
}

inline void forgetBoard() {
    DeviceLink &link = deviceLink();
    link = DeviceLink{};
}

class TempRoot {
public:
    explicit TempRoot(const char *base = "/tmp") {
        std::string templ = std::string(base) + "/kavo-device-XXXXXX";
        if (mkdtemp(templ.data()) != nullptr) {
            path_ = templ;
        }
    }
    ~TempRoot() {
        std::error_code ignored;
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
        unsetenv("KAVO_DRIVES");
        forgetBoard();
    }
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// Drive E holds a board directory; discovery has found it.
class BoardDir : public ::testing::Test {
protected:
    explicit BoardDir(const char *base = "/tmp") : root_(base) {}

    void SetUp() override {
        ASSERT_FALSE(root_.path().empty()) << "no temporary directory";
        dir_ = makeDriveDir(root_.path(), "board", true);
        setenv("KAVO_DRIVES", ("E=" + dir_.string()).c_str(), 1);
        ASSERT_EQ(findDevice(0), 1);
        ASSERT_EQ(deviceLink().deviceLetter, 'E');
    }

    fs::path file(const char *name) const { return dir_ / name; }
    Bytes commandFile() const { return readBytes(file(kCommandFile)); }
    bool hasCommandFile() const { return fs::exists(file(kCommandFile)); }
    void removeCommandFile() const { fs::remove_all(file(kCommandFile)); }
    // A directory in its place: every create of the command file fails.
    void blockCommandFile() const {
        removeCommandFile();
        fs::create_directory(file(kCommandFile));
    }
    void putReply(const Bytes &bytes) const { writeBytes(file(kReplyFile), bytes); }
    void putRomWindow(const Bytes &bytes) const { writeBytes(file(kRomWindowFile), bytes); }

    TempRoot root_;
    fs::path dir_;
};

// One frame built field by field, stamped like the sender does.
struct ExpectedFrame {
    Bytes bytes = Bytes(kFrameSize, 0);
    ExpectedFrame(uint8_t group, uint8_t code) {
        bytes[kFrameGroupOffset] = group;
        bytes[kFrameCodeOffset] = code;
    }
    ExpectedFrame &at(size_t offset, std::initializer_list<uint8_t> values) {
        for (uint8_t v : values) {
            bytes[offset++] = v;
        }
        return *this;
    }
    ExpectedFrame &data(size_t offset, const uint8_t *src, size_t len) {
        std::copy(src, src + len, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return *this;
    }
    Bytes stamped() {
        stampFrame(bytes.data());
        return bytes;
    }
};

inline Bytes frameAt(const Bytes &file, size_t index) {
    const auto start = file.begin() + static_cast<std::ptrdiff_t>(index * kFrameSize);
    return Bytes(start, start + kFrameSize);
}
