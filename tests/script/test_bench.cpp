#include "test_bench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace testbench {

namespace {

constexpr uint32_t kIdentificationOffset = 0x8000;
const char kIdentification[16] = "KDX_TEST_FW0001";

void pointDriveE(const QString &dir) {
    const QByteArray value = "E=" + QFile::encodeName(dir);
    ::setenv("KAVO_DRIVES", value.constData(), 1);
}

} // namespace

PlainBoard::PlainBoard() {
    Bytes reply(kIdentificationOffset + 2048, 0);
    std::copy(kIdentification, kIdentification + 16, reply.begin() + kIdentificationOffset);
    writeBytes(path("V-DRIVER.DMP"), reply);
    writeBytes(path("DUMP.ROM"), Bytes(2048, 0));
    pointDriveE(dir_.path());
}

PlainBoard::~PlainBoard() {
    ::unsetenv("KAVO_DRIVES");
}

QString PlainBoard::path(const QString &name) const {
    return dir_.filePath(name);
}

void PlainBoard::setRomWindow(const Bytes &bytes) {
    writeBytes(path("DUMP.ROM"), bytes);
}

void PlainBoard::setReply(const Bytes &bytes) {
    Bytes reply = readBytes(path("V-DRIVER.DMP"));
    std::copy(bytes.begin(), bytes.end(), reply.begin());
    writeBytes(path("V-DRIVER.DMP"), reply);
}

std::vector<Frame> PlainBoard::frames() const {
    const Bytes bytes = readBytes(path("CMD.CMD"));
    std::vector<Frame> frames(bytes.size() / 512);
    for (size_t i = 0; i < frames.size(); ++i) {
        std::copy(bytes.begin() + i * 512, bytes.begin() + (i + 1) * 512, frames[i].begin());
    }
    return frames;
}

bool PlainBoard::hasCommandFile() const {
    return QFileInfo::exists(path("CMD.CMD"));
}

void PlainBoard::removeCommandFile() {
    QFile::remove(path("CMD.CMD"));
}

void PlainBoard::blockCommandFile() {
    removeCommandFile();
    QDir(dir_.path()).mkdir("CMD.CMD");
}

QString PlainBoard::writeScript(const std::string &source, const QString &name) {
    writeBytes(path(name), Bytes(source.begin(), source.end()));
    return path(name);
}

NoBoard::NoBoard() {
    pointDriveE(dir_.path());
}

NoBoard::~NoBoard() {
    ::unsetenv("KAVO_DRIVES");
}

uint16_t frameAddress16(const Frame &frame) {
    return uint16_t(frame[3] | frame[4] << 8);
}

uint16_t frameLength16(const Frame &frame) {
    return uint16_t(frame[5] | frame[6] << 8);
}

Bytes readBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

void writeBytes(const QString &path, const Bytes &bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    }
}

WaitClock SteppedClock::clock() {
    return {[this] { return now_; },
            [this](std::chrono::milliseconds span) {
                now_ += span;
                ++sleeps_;
                if (onSleep)
                    onSleep(sleeps_);
            }};
}

} // namespace testbench
