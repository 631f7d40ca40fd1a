/*
 * Backs the script tests with temporary drive directories, byte-level file access and a clock that
 * moves without real waiting. PlainBoard passes its work to a TempDrive and converts paths and
 * frames, while NoBoard points KAVO_DRIVES at a drive without board files.
 */
#include "test_bench.h"

#include <QFile>
#include <cstdlib>

namespace testbench {

PlainBoard::PlainBoard() {
    drive_.putRomWindow(Bytes(2048, 0));
}

QString PlainBoard::path(const QString &name) const {
    return QString::fromStdString(drive_.file(name.toUtf8().constData()).string());
}

void PlainBoard::setRomWindow(const Bytes &bytes) {
    drive_.putRomWindow(bytes);
}

void PlainBoard::setReply(const Bytes &bytes) {
    drive_.putReplyHead(bytes);
}

std::vector<Frame> PlainBoard::frames() const {
    const Bytes bytes = drive_.commandFile();
    // Whole frames only: 1300 bytes give two frames, and the last 276 bytes are left out.
    std::vector<Frame> frames(bytes.size() / 512);
    for (size_t i = 0; i < frames.size(); ++i) {
        std::copy(bytes.begin() + i * 512, bytes.begin() + (i + 1) * 512, frames[i].begin());
    }
    return frames;
}

bool PlainBoard::hasCommandFile() const {
    return drive_.hasCommandFile();
}

void PlainBoard::removeCommandFile() {
    drive_.removeCommandFile();
}

void PlainBoard::blockCommandFile() {
    drive_.blockCommandFile();
}

QString PlainBoard::writeScript(const std::string &source, const QString &name) {
    writeBytes(path(name), Bytes(source.begin(), source.end()));
    return path(name);
}

NoBoard::NoBoard() {
    const std::string value =
        "E=" + testsupport::makeDriveDir(root_.path(), "empty", false).string();
    ::setenv("KAVO_DRIVES", value.c_str(), 1);
}

NoBoard::~NoBoard() {
    ::unsetenv("KAVO_DRIVES");
}

uint16_t frameAddress16(const Frame &frame) {
    // Low byte first: 0x34 at offset 3 and 0x12 at offset 4 give 0x1234.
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
    // Both functions capture this, so the SteppedClock must outlive the WaitClock it hands out.
    return {[this] { return now_; },
            [this](std::chrono::milliseconds span) {
                // Time and count move before the hook runs, so the first onSleep gets 1 and sees
                // the advanced time.
                now_ += span;
                ++sleeps_;
                if (onSleep)
                    onSleep(sleeps_);
            }};
}

} // namespace testbench
