// Shared by the script and worker tests: a plain directory that passes for
// the board's drive, a recorder for an operation's report, and a clock the
// erase wait can be stepped with.
#pragma once

#include "byte_pattern.h"
#include "script/operation.h"
#include "signal_recorder.h"
#include "temp_drive.h"

#include <QString>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Readable test failures for log lines.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace testbench {

using Bytes = std::vector<uint8_t>;

// An operation's buffer holding bytes, and the bytes a buffer holds.
inline TransferBuffer transferBuffer(const Bytes &bytes) {
    return TransferBuffer(bytes.begin(), bytes.end());
}
inline Bytes bytesOf(const TransferBuffer &buffer) {
    return Bytes(buffer.begin(), buffer.end());
}
using Frame = std::array<uint8_t, 512>;

// The shared temporary drive (V-DRIVER.DMP with the identification at
// 0x8000) with a DUMP.ROM, named as drive E through KAVO_DRIVES for its
// lifetime, seen through Qt's strings.
class PlainBoard {
public:
    PlainBoard();
    PlainBoard(const PlainBoard &) = delete;
    PlainBoard &operator=(const PlainBoard &) = delete;

    QString path(const QString &name) const;
    void setRomWindow(const Bytes &bytes);
    // Bytes at offset 0 of the reply file; the identification stays.
    void setReply(const Bytes &bytes);
    // The frames of the last command-file write; empty when there is none.
    std::vector<Frame> frames() const;
    bool hasCommandFile() const;
    void removeCommandFile();
    // A directory in place of CMD.CMD: every command write then fails.
    void blockCommandFile();
    // Writes a script file into the board's directory and returns its path.
    QString writeScript(const std::string &source, const QString &name = "test.nut");

private:
    testsupport::TempDrive drive_;
};

// A directory with no board files, named as drive E.
class NoBoard {
public:
    NoBoard();
    ~NoBoard();

private:
    testsupport::TempRoot root_;
};

uint16_t frameAddress16(const Frame &frame); // GB frames: offsets 3-4
uint16_t frameLength16(const Frame &frame);  // GB frames: offsets 5-6

Bytes readBytes(const QString &path);
void writeBytes(const QString &path, const Bytes &bytes);
using testsupport::pattern;

using testsupport::SignalEvent;
using testsupport::SignalRecorder;

// Records what a run reports through its context.
class ReportLog : public SignalRecorder, public OperationReport {
public:
    ReportLog() = default;
    explicit ReportLog(OperationContext &context) { context.report = this; }
    void logLine(const QString &text) override { add({SignalEvent::Log, text}); }
    void progress(int done, int total) override { add({SignalEvent::Progress, {}, done, total}); }
    using SignalRecorder::progress;
};

// A clock for the erase wait that moves only when the wait sleeps. Each
// sleep advances it and then calls onSleep with the number of sleeps so
// far, where a test plays the chip or the user.
class SteppedClock {
public:
    WaitClock clock();
    int sleeps() const { return sleeps_; }
    std::chrono::steady_clock::duration elapsed() const { return now_ - start_; }
    std::function<void(int)> onSleep;

private:
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point now_{};
    int sleeps_ = 0;
};

} // namespace testbench
