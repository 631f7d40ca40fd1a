/*
 * Keeps reported events in one list behind a mutex, so a worker thread can append while the test's
 * thread reads. The filtered views work on the copy events() returns, each call being a snapshot
 * of its own.
 */
#include "signal_recorder.h"

#include <chrono>
#include <thread>

namespace testsupport {

void SignalRecorder::add(SignalEvent event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
}

std::vector<SignalEvent> SignalRecorder::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

QStringList SignalRecorder::lines() const {
    QStringList lines;
    // events() has released the mutex by the time the loop runs, so an emitting thread waits only
    // for the copy. The mutex is not recursive: calling events() with it held would deadlock.
    for (const SignalEvent &event : events()) {
        if (event.kind == SignalEvent::Log) {
            lines << event.text;
        }
    }
    return lines;
}

std::vector<std::pair<int, int>> SignalRecorder::progress() const {
    std::vector<std::pair<int, int>> progress;
    for (const SignalEvent &event : events()) {
        if (event.kind == SignalEvent::Progress) {
            progress.emplace_back(event.a, event.b);
        }
    }
    return progress;
}

std::vector<int> SignalRecorder::errors() const {
    std::vector<int> codes;
    for (const SignalEvent &event : events()) {
        if (event.kind == SignalEvent::Error) {
            codes.push_back(event.a);
        }
    }
    return codes;
}

void SignalRecorder::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

bool SignalRecorder::waitForLine(const QString &text, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (lines().contains(text)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Catches a line that arrived during the last 10 ms sleep, and gives one look when timeoutMs
    // is 0.
    return lines().contains(text);
}

} // namespace testsupport
