// Records what a run reports — log lines, progress, the final error code —
// in the order it was emitted, from whichever thread emitted it (direct
// connections: no event loop needed on the test's side). Listens to a
// worker's signals, or is fed by a subclass (an operation's report).
//
//   SignalRecorder log(worker);
//   worker.start(); worker.wait();
//   EXPECT_EQ(log.lines(), ...);
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <mutex>
#include <utility>
#include <vector>

namespace testsupport {

struct SignalEvent {
    enum Kind { Log, Progress, Error } kind;
    QString text;
    int a = 0; // progress: done; error: the code
    int b = 0; // progress: of how many
};

class SignalRecorder {
public:
    SignalRecorder() = default;
    // Worker: any QObject with the signals log(QString), set_progress(int,
    // int) and error(int).
    template <class Worker> explicit SignalRecorder(Worker &worker) {
        QObject::connect(
            &worker, &Worker::log, &context_,
            [this](const QString &text) {
                add({SignalEvent::Log, text});
            },
            Qt::DirectConnection);
        QObject::connect(
            &worker, &Worker::set_progress, &context_,
            [this](int done, int max) {
                add({SignalEvent::Progress, {}, done, max});
            },
            Qt::DirectConnection);
        QObject::connect(
            &worker, &Worker::error, &context_,
            [this](int code) {
                add({SignalEvent::Error, {}, code});
            },
            Qt::DirectConnection);
    }
    SignalRecorder(const SignalRecorder &) = delete;
    SignalRecorder &operator=(const SignalRecorder &) = delete;

    std::vector<SignalEvent> events() const;
    QStringList lines() const;
    std::vector<std::pair<int, int>> progress() const;
    std::vector<int> errors() const;
    int errorCount() const { return static_cast<int>(errors().size()); }
    void clear();
    // Waits (polling, no event loop) until a log line equal to text arrived;
    // false after timeoutMs.
    bool waitForLine(const QString &text, int timeoutMs = 20000) const;

protected:
    void add(SignalEvent event);

private:
    QObject context_; // ends the connections with the recorder
    mutable std::mutex mutex_;
    std::vector<SignalEvent> events_;
};

} // namespace testsupport
