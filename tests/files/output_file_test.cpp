// The writer every output file goes through: a finished file replaces the
// old one whole; anything short of that, a full disk above all, leaves the
// old file byte for byte and nothing else in its folder.
#include "files/output_file.h"

#include "byte_pattern.h"
#include "full_disk.h"
#include "temp_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::Bytes;
using testsupport::pattern;
using testsupport::readBytes;
using testsupport::writeBytes;

std::vector<std::string> namesIn(const fs::path &dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const fs::path &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(root_.path().empty()); }
    fs::path path(const char *name) const { return root_.path() / name; }
    testsupport::TempRoot root_;
};

TEST_F(OutputFileTest, AFinishedFileReplacesTheOldOneAndKeepsItsMode) {
    const fs::path target = path("game.sav");
    ASSERT_TRUE(writeBytes(target, pattern(9000, 1)));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const Bytes data = pattern(5000, 2);
    files::OutputFile file(target.string());
    ASSERT_TRUE(file.open()) << file.error();
    ASSERT_TRUE(file.write(data.data(), 3000));
    ASSERT_TRUE(file.write(data.data() + 3000, 2000));
    EXPECT_EQ(readBytes(target), pattern(9000, 1)) << "replaced before the commit";
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(readBytes(target), data);
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(namesIn(root_.path()), std::vector<std::string>{"game.sav"});
}

// A link to the file stays a link; the file it names gets the new data.
TEST_F(OutputFileTest, ALinkToTheFileStaysALink) {
    fs::create_directories(path("real"));
    const fs::path real = path("real/game.gb");
    ASSERT_TRUE(writeBytes(real, pattern(100, 1)));
    fs::create_symlink(real, path("link.gb"));
    std::string error;
    ASSERT_TRUE(files::writeWholeFile(path("link.gb").string(), pattern(200, 2).data(), 200, error))
        << error;
    EXPECT_TRUE(fs::is_symlink(path("link.gb")));
    EXPECT_EQ(readBytes(real), pattern(200, 2));
    EXPECT_EQ(namesIn(path("real")), std::vector<std::string>{"game.gb"});
}

// A name as long as a folder entry may be leaves no room for a suffix: the
// temporary file takes a short name of its own.
TEST_F(OutputFileTest, ANameOfTheLongestLengthIsWrittenToo) {
    const fs::path target = root_.path() / std::string(255, 'n');
    ASSERT_TRUE(writeBytes(target, pattern(10, 1)));
    std::string error;
    ASSERT_TRUE(files::writeWholeFile(target.string(), pattern(20, 2).data(), 20, error)) << error;
    EXPECT_EQ(readBytes(target), pattern(20, 2));
    EXPECT_EQ(namesIn(root_.path()), std::vector<std::string>{std::string(255, 'n')});
}

TEST_F(OutputFileTest, AFileNeverCommittedLeavesTheOldOneAndNoTrace) {
    const fs::path target = path("game.gb");
    ASSERT_TRUE(writeBytes(target, pattern(4096, 3)));
    {
        files::OutputFile file(target.string());
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(pattern(100, 4).data(), 100));
    }
    EXPECT_EQ(readBytes(target), pattern(4096, 3));
    EXPECT_EQ(namesIn(root_.path()), std::vector<std::string>{"game.gb"});
}

TEST_F(OutputFileTest, KeepingTheExistingFileRefusesItsNameOnly) {
    const fs::path taken = path("taken.sav");
    ASSERT_TRUE(writeBytes(taken, pattern(512, 5)));
    files::OutputFile file(taken.string(), files::Existing::Keep);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(pattern(512, 6).data(), 512));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(file.nameTaken());
    EXPECT_EQ(readBytes(taken), pattern(512, 5));

    std::string error;
    EXPECT_TRUE(files::writeWholeFile(path("free.sav").string(), pattern(512, 7).data(), 512, error,
                                      files::Existing::Keep))
        << error;
    EXPECT_EQ(readBytes(path("free.sav")), pattern(512, 7));
    EXPECT_EQ(namesIn(root_.path()), (std::vector<std::string>{"free.sav", "taken.sav"}));
}

TEST_F(OutputFileTest, AFolderThatIsNotThereIsTheSystemsReason) {
    const std::string target = path("missing/out.png").string();
    std::string error;
    EXPECT_FALSE(files::writeWholeFile(target, "x", 1, error));
    EXPECT_EQ(error, target + ": No such file or directory");
}

// A tmpfs of a few KiB holding the old file and a filler: no room for one
// more byte. Whether the disk says so at the write, the sync or the close,
// the answer is a failure with its reason, and the old file as it was.
TEST(OutputFileOnAFullDisk, FailsWithTheReasonAndLeavesTheOldFile) {
    const struct {
        const char *name;
        size_t oldSize;
        size_t newSize;
        files::Existing existing;
    } cases[] = {
        {"save of 512 bytes", 512, 512, files::Existing::Replace},
        {"save of 8 KiB", 8192, 8192, files::Existing::Replace},
        {"larger than the disk", 4096, 256 * 1024, files::Existing::Replace},
        {"new backup", 0, 512, files::Existing::Keep},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason();
        const std::string target = disk.path("file.bin");
        const Bytes old = pattern(c.oldSize, 8);
        if (c.oldSize > 0) {
            ASSERT_TRUE(writeBytes(target, old));
        }
        ASSERT_TRUE(disk.fill());
        const std::vector<std::string> before = namesIn(disk.dir());

        files::OutputFile file(target, c.existing);
        const Bytes data = pattern(c.newSize, 9);
        // Written in blocks as a dump is, the first refusal sticks.
        bool accepted = file.open();
        for (size_t at = 0; accepted && at < data.size(); at += 512)
            accepted = file.write(data.data() + at, std::min<size_t>(512, data.size() - at));
        EXPECT_FALSE(file.write(data.data(), 1)) << "a write after the refusal";
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.error(), target + ": " + testsupport::noSpaceReason());
        EXPECT_FALSE(file.nameTaken());
        if (c.oldSize > 0) {
            EXPECT_EQ(readBytes(target), old);
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        EXPECT_EQ(namesIn(disk.dir()), before) << "a temporary file stayed behind";
    }
}

} // namespace
