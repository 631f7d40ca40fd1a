/*
 * Passes each arriving block to both the output file and the digest thread while blocks follow one
 * another and the image stays unchanged; digests() and commit() make up for whatever was left
 * behind.
 */
#include "worker/dump_writer.h"

#include "files/output_file.h"

DumpWriter::DumpWriter(const uint8_t *image, size_t size, files::OutputFile &file)
    : image_(image), size_(size), file_(file), digestThread_(image) {}

void DumpWriter::received(size_t from, size_t size) {
    if (from == written_ && !changed_ && file_.write(image_ + from, size)) {
        written_ += size;
    }
    digestThread_.add(from, size);
}

ImageDigests DumpWriter::digests() {
    const ImageDigester &digester = digestThread_.finish();
    if (!changed_ && digester.bytesAdded() == size_) {
        return digester.digests();
    }
    return imageDigests(image_, size_);
}

void DumpWriter::imageChanged() {
    changed_ = true;
}

bool DumpWriter::commit() {
    // With nothing written yet there are no old bytes, and the open file serves as it is.
    if (changed_ && written_ > 0) {
        // A new temporary file in place of the one that has the old bytes.
        if (!file_.open()) {
            return false;
        }
        written_ = 0;
    }
    return file_.write(image_ + written_, size_ - written_) && file_.commit();
}
