// Shared by the script and worker tests: a plain directory that passes for
// the board's drive, a recorder for the worker's signals, and a worker whose
// run can be called on the test's own thread.
#pragma once

#include "byte_pattern.h"
#include "signal_recorder.h"
#include "worker/famicom_thread.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Readable test failures for log lines.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace testbench {

using Bytes = std::vector<uint8_t>;
using Frame = std::array<uint8_t, 512>;

// A temporary directory with V-DRIVER.DMP (identification at 0x8000) and
// DUMP.ROM, named as drive E through KAVO_DRIVES for its lifetime.
class PlainBoard {
public:
    PlainBoard();
    ~PlainBoard();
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
    QTemporaryDir dir_;
};

// A directory with no board files, named as drive E.
class NoBoard {
public:
    NoBoard();
    ~NoBoard();

private:
    QTemporaryDir dir_;
};

uint16_t frameAddress16(const Frame &frame); // GB frames: offsets 3-4
uint16_t frameLength16(const Frame &frame);  // GB frames: offsets 5-6

Bytes readBytes(const QString &path);
void writeBytes(const QString &path, const Bytes &bytes);
using testsupport::pattern;

// The worker's signals in emission order, from any thread.
using Event = testsupport::SignalEvent;
using SignalLog = testsupport::SignalRecorder;

// A worker whose run() the test calls on its own thread.
class SyncWorker : public FamicomThread {
public:
    void runHere() { run(); }
};

} // namespace testbench
