// A ROM dump's file is written as the reads arrive and finished at the end;
// whatever order the reads come in, the file and the digests must be the
// finished image's.
#include "worker/dump_writer.h"

#include "byte_pattern.h"
#include "cart_builder.h"
#include "files/output_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::Bytes;
using Ranges = std::vector<std::pair<size_t, size_t>>;

bool sameDigests(const ImageDigests &a, const ImageDigests &b) {
    return a.crc32 == b.crc32 && std::memcmp(a.sha1, b.sha1, sizeof a.sha1) == 0;
}

// The image lands range by range, each told to the writer as it lands:
// bytes not yet read hold something else, as a buffer that is not
// zero-filled does.
TEST(DumpWriter, FileAndDigestsAreTheImageWhateverOrderTheReadsCameIn) {
    const Bytes image = testsupport::pattern(0x20000, 5);
    struct Case {
        const char *name;
        Ranges reads;
        size_t changedAt; // a byte settled by later reads; SIZE_MAX for none
    };
    const Case cases[] = {
        {"in order", {{0, 0x4000}, {0x4000, 0x4000}, {0x8000, 0x18000}}, SIZE_MAX},
        {"a bank read twice",
         {{0, 0x4000}, {0x4000, 0x4000}, {0x4000, 0x4000}, {0x8000, 0x18000}},
         SIZE_MAX},
        {"a bank skipped, then read",
         {{0, 0x4000}, {0x8000, 0x4000}, {0x4000, 0x4000}, {0xC000, 0x14000}},
         SIZE_MAX},
        {"second half first", {{0x10000, 0x10000}, {0, 0x10000}}, SIZE_MAX},
        {"in order, then a byte settled", {{0, 0x10000}, {0x10000, 0x10000}}, 0x14000},
        {"out of order, then a byte settled", {{0x10000, 0x10000}, {0, 0x10000}}, 0x3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string target = dir.filePath("dump.gb").toStdString();
        ASSERT_TRUE(testcart::writeFile(target, Bytes(10, 0xEE)));
        files::OutputFile file(target);
        ASSERT_TRUE(file.open());
        Bytes buffer(image.size(), 0xA5);
        Bytes expected = image;
        {
            DumpWriter writer(buffer.data(), buffer.size(), file);
            for (const auto &read : c.reads) {
                std::memcpy(buffer.data() + read.first, image.data() + read.first, read.second);
                writer.received(read.first, read.second);
            }
            EXPECT_TRUE(sameDigests(writer.digests(), imageDigests(image.data(), image.size())));
            if (c.changedAt != SIZE_MAX) {
                buffer[c.changedAt] ^= 0x40;
                expected[c.changedAt] ^= 0x40;
                writer.imageChanged();
                EXPECT_TRUE(
                    sameDigests(writer.digests(), imageDigests(expected.data(), expected.size())));
            }
            // The old file stays until the commit.
            EXPECT_EQ(testcart::readFile(target), Bytes(10, 0xEE));
            ASSERT_TRUE(writer.commit()) << file.error();
        }
        EXPECT_EQ(testcart::readFile(target), expected);
    }
}

} // namespace
