#include "worker/famicom_thread.h"

FamicomThread::FamicomThread(QObject *parent) : QThread(parent) {
    report = this;
    cancelRequested = [this] { return cancelFlag.load(std::memory_order_relaxed) == 1; };
    stopRequested = [this] { return stopFlag.load(std::memory_order_relaxed) == 1; };
}

void FamicomThread::canceled() {
    cancelFlag = 1;
}

void FamicomThread::requestStop() {
    stopFlag = 1;
}

void FamicomThread::logLine(const QString &text) {
    publishState(state_.erasing);
    emit log(text);
}

FamicomThread::RunState FamicomThread::runState() const {
    const QMutexLocker hold(&stateLock_);
    return state_;
}

// Only the worker thread writes state_; it reads its own copy unlocked.
void FamicomThread::publishState(bool erasing) {
    if (state_.writing == writeBegun && state_.erasing == erasing &&
        state_.backupPath == backupPath) {
        return;
    }
    const QMutexLocker hold(&stateLock_);
    state_ = {writeBegun, erasing, backupPath};
}

// Every signal wakes the receiving thread; a GB dump reads in 512 blocks of
// 16 KiB and each woke the front end for a bar that moves by a fifth of a
// per cent. Only a step the bar shows is sent: a new whole per cent, a new
// total, and the end of a pass.
void FamicomThread::progress(int done, int total) {
    publishState(total == 0);
    const int percent = total > 0 ? static_cast<int>(qint64{done} * 100 / total) : -1;
    if (total == shownTotal_ && percent == shownPercent_ && done != total) {
        return;
    }
    shownTotal_ = total;
    shownPercent_ = percent;
    emit set_progress(done, total);
}
