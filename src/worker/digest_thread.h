// A ROM dump's CRC-32 and SHA-1, taken on a thread of their own while the
// next read is still on its way from the board. The reading thread spends
// most of a dump waiting for the board; the digests, the dump's largest
// computation (SHA-1 alone about 20 ms for 32 MiB), fit into that wait
// instead of following it.
#pragma once

#include "cart/dump_check.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

class DigestThread {
public:
    // image: where the reads land; it must stay in place, and the bytes
    // handed over by add() unchanged, until finish() returns.
    explicit DigestThread(const uint8_t *image);
    ~DigestThread();
    DigestThread(const DigestThread &) = delete;
    DigestThread &operator=(const DigestThread &) = delete;

    // [from, from + size) of the image is read. A range that does not
    // follow the ones before is left out, and so is everything after it:
    // the digests then cover less than the image, which their user sees in
    // bytesAdded().
    void add(size_t from, size_t size);

    // Waits for the thread to digest everything handed over.
    const ImageDigester &finish();

private:
    void digestQueued();

    const uint8_t *image_;
    ImageDigester digester_; // the digest thread's alone until finish()
    std::mutex mutex_;
    std::condition_variable wake_;
    size_t queuedEnd_ = 0; // the image is read up to here
    size_t wokenAt_ = 0;   // queuedEnd_ when the thread was last woken
    bool outOfOrder_ = false;
    bool finished_ = false;
    std::thread thread_; // not started when the system refused a thread
};
