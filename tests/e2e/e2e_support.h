// Shared pieces of the end-to-end tests: a worker run observed from the test
// thread, file helpers, and where the mapper scripts sit in the build tree.
#pragma once

#include "signal_recorder.h"
#include "temp_drive.h"
#include "worker/famicom_thread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The mapper directory beside the built program.
std::string mapperPath(const std::string &script);

// Lines and outcome of one FamicomThread run, collected on the worker thread
// as they are emitted (direct connections: no event loop needed).
class WorkerProbe {
public:
    explicit WorkerProbe(FamicomThread &worker);

    // start() and wait(); true when the run reported error(1).
    bool run();
    // The same in two steps, for tests that act while the run lasts.
    void start();
    bool finish();
    // Lines so far (safe while the run lasts).
    QStringList lines() const;
    // Waits until a line equal to text shows up; false after timeoutMs.
    bool waitForLine(const QString &text, int timeoutMs) const;
    int outcomes() const;
    // The whole log as one text, for failure messages and substring checks.
    std::string text() const;

private:
    FamicomThread &worker_;
    testsupport::SignalRecorder recorder_;
};

// The erase wait's clock in these tests. The emulated chip erases in real
// time (its --erase-ms), so the wait must let real time pass, but not the
// second a poll waits in the program: each poll's second passes on this
// clock while the thread sleeps kPollPause. The wait's sense of elapsed time
// (its 30-second line) is the program's.
WaitClock pacedWaitClock();
constexpr std::chrono::milliseconds kPollPause{20};

// Sets the worker up for one operation, its erase wait on pacedWaitClock();
// the caller adds what else it needs.
void prepare(FamicomThread &worker, int operation, const std::string &script,
             const std::string &fileName, int romSize, int ramSize);

// A temporary directory removed with its files when the object goes.
class TempDir {
public:
    TempDir();
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

private:
    testsupport::TempRoot root_;
    std::string dir_;
};

bool fileExists(const std::string &path);

// The newest backup of the cartridge name in this process's vault (the
// folder the worker stores in), or empty when there is none.
std::vector<uint8_t> newestBackup(const QString &cartridgeName);

} // namespace e2e
