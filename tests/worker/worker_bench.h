// A worker whose run() the test calls on its own thread; its signals are
// recorded by SignalRecorder (test_bench.h).
#pragma once

#include "test_bench.h"
#include "worker/famicom_thread.h"

namespace testbench {

// Its erase wait runs on a stepped clock: no test sleeps for real seconds.
class SyncWorker : public FamicomThread {
public:
    SyncWorker() { clock = stepped.clock(); }
    void runHere() { run(); }
    SteppedClock stepped;
};

} // namespace testbench
