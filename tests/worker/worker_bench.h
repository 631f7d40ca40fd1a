// The worker tests' view of a run: its signals in order, and a worker whose
// run() the test calls on its own thread.
#pragma once

#include "test_bench.h"
#include "worker/famicom_thread.h"

#include <QObject>

namespace testbench {

// Records every signal of a worker in emission order, from any thread.
class SignalLog : public EventRecord {
public:
    explicit SignalLog(FamicomThread &worker) {
        QObject::connect(
            &worker, &FamicomThread::log, &context_,
            [this](const QString &text) {
                add({Event::Log, text});
            },
            Qt::DirectConnection);
        QObject::connect(
            &worker, &FamicomThread::set_progress, &context_,
            [this](int ile, int max) {
                add({Event::Progress, {}, ile, max});
            },
            Qt::DirectConnection);
        QObject::connect(
            &worker, &FamicomThread::error, &context_,
            [this](int err) {
                add({Event::Error, {}, err});
            },
            Qt::DirectConnection);
    }

private:
    QObject context_;
};

// Its erase wait runs on a stepped clock: no test sleeps for real seconds.
class SyncWorker : public FamicomThread {
public:
    SyncWorker() { clock = stepped.clock(); }
    void runHere() { run(); }
    SteppedClock stepped;
};

} // namespace testbench
