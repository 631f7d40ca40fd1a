#include "worker/digest_thread.h"

#include <system_error>

DigestThread::DigestThread(const uint8_t *image) : image_(image) {
    try {
        thread_ = std::thread([this] { digestQueued(); });
    } catch (const std::system_error &) {
        // No thread to be had: add() digests in the caller's thread.
    }
}

DigestThread::~DigestThread() {
    finish();
}

namespace {

// Waking the thread costs about as much as digesting a few KiB: small
// reads (a GB bank is 16 KiB) are handed over in batches of this much.
constexpr size_t kWakeEvery = size_t{1} << 20;

} // namespace

void DigestThread::add(size_t from, size_t size) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (outOfOrder_ || finished_ || from != queuedEnd_) {
            outOfOrder_ = true;
            return;
        }
        queuedEnd_ += size;
        if (queuedEnd_ - wokenAt_ >= kWakeEvery) {
            wokenAt_ = queuedEnd_;
            wake = true;
        }
    }
    if (!thread_.joinable()) {
        digester_.add(image_ + from, size);
    } else if (wake) {
        wake_.notify_one();
    }
}

const ImageDigester &DigestThread::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
    return digester_;
}

void DigestThread::digestQueued() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return finished_ || digester_.bytesAdded() < queuedEnd_; });
        const size_t from = digester_.bytesAdded();
        const size_t to = queuedEnd_;
        if (from == to) {
            return; // finished, and nothing is left
        }
        lock.unlock();
        digester_.add(image_ + from, to - from);
        lock.lock();
    }
}
