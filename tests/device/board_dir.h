// The device tests' view of a temporary drive, and the frames they expect.
#pragma once

#include "device/device_link.h"
#include "device/frames.h"
#include "temp_drive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using testsupport::Bytes;
using testsupport::makeDriveDir;
using testsupport::pattern;
using testsupport::readBytes;
using testsupport::TempRoot;
using testsupport::writeBytes;

inline constexpr const char *kFirmware = testsupport::kTestFirmware;

// Leaves no drive list and no found board behind for the next test.
inline void forgetDrives() {
    unsetenv("KAVO_DRIVES");
    deviceLink() = DeviceLink{};
}

// Drive E holds a board directory; discovery has found it.
class BoardDir : public ::testing::Test {
protected:
    explicit BoardDir(const char *base = "/tmp") : drive_(base) {}

    void SetUp() override {
        ASSERT_TRUE(drive_.ok()) << drive_.error();
        ASSERT_EQ(findDevice(0), 1);
        ASSERT_EQ(deviceLink().deviceLetter, 'E');
    }

    fs::path file(const char *name) const { return drive_.file(name); }
    Bytes commandFile() const { return drive_.commandFile(); }
    bool hasCommandFile() const { return drive_.hasCommandFile(); }
    void removeCommandFile() const { drive_.removeCommandFile(); }
    void blockCommandFile() const { drive_.blockCommandFile(); }
    void putReply(const Bytes &bytes) const { drive_.putReply(bytes); }
    void putRomWindow(const Bytes &bytes) const { drive_.putRomWindow(bytes); }

    testsupport::TempDrive drive_;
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
