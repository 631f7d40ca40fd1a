// Time a flash erase takes: the chip reads busy until the deadline passes.
// The clock is injectable so tests step time instead of sleeping.
#pragma once

#include <chrono>
#include <functional>

namespace board {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

inline Clock systemClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

class EraseTimer {
public:
    EraseTimer(Clock clock, std::chrono::milliseconds duration)
        : clock_(std::move(clock)), duration_(duration) {}

    void start() {
        busy_ = true;
        endless_ = false;
        deadline_ = clock_() + duration_;
    }
    // An erase that never completes: busy from now on.
    void startEndless() {
        busy_ = true;
        endless_ = true;
    }
    // True while the erase runs; the first call after the deadline ends it
    // and returns false.
    bool busy() {
        if (busy_ && !endless_ && clock_() >= deadline_)
            busy_ = false;
        return busy_;
    }

private:
    Clock clock_;
    std::chrono::milliseconds duration_;
    std::chrono::steady_clock::time_point deadline_{};
    bool busy_ = false;
    bool endless_ = false;
};

} // namespace board
