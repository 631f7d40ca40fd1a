// A ROM dump's file and digests, taken while the reads come in: each block
// is still in this processor's cache, and the work fits into the wait for
// the next block (the digests on a thread of their own). Nothing changes a
// ROM image after its reads, so what the file got stays right; a read out
// of order (no script of ours makes one) leaves the file and the digests
// behind, and the rest of the file is written at the end and the digests
// taken over the finished image.
#pragma once

#include "cart/dump_check.h"
#include "worker/digest_thread.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace files {
class OutputFile;
}

class DumpWriter {
public:
    // image: where the reads land, size bytes; file: open, and empty. Both
    // stay in place until commit() or the writer's end.
    DumpWriter(const uint8_t *image, size_t size, files::OutputFile &file);
    DumpWriter(const DumpWriter &) = delete;
    DumpWriter &operator=(const DumpWriter &) = delete;

    // image[from, from + size) is read. A write that fails (a full disk) is
    // remembered by the file, and commit() reports it.
    void received(size_t from, size_t size);
    // The whole image's digests; waits for the digest thread. Called once
    // every read has arrived.
    ImageDigests digests();
    // The image changed after its reads (bytes settled by later reads): the
    // file is written anew from it, and the digests taken over it.
    void imageChanged();
    // Writes what the reads left and renames the file over its target.
    // False with the file's error.
    bool commit();

private:
    const uint8_t *image_;
    size_t size_;
    files::OutputFile &file_;
    DigestThread digestThread_;
    size_t written_ = 0; // the image's first bytes already in the file
    bool changed_ = false;
};
