// The claim on a board: one holder per volume, whatever letter each program
// knows it by, the holder named to whoever is turned away, and the claim
// gone with its object. flock() claims belong to an open file, so two
// claims within this one process stand for two programs.
#include "board_dir.h"
#include "device/platform/platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

class DriveLocks : public ::testing::Test {
protected:
    void TearDown() override { forgetDrives(); }
    std::unique_ptr<platform::DriveLock> claim(char letter, const std::string &program) {
        holder_ = {};
        problem_.clear();
        return platform::lockDrive(letter, program, holder_, problem_);
    }
    TempRoot root_;
    platform::DriveHolder holder_;
    std::string problem_;
};

TEST_F(DriveLocks, OneHolderPerVolumeUnderEveryLetter) {
    const fs::path board = makeDriveDir(root_.path(), "board", true);
    const fs::path other = makeDriveDir(root_.path(), "other", true);
    // E and F are one volume; G is another.
    setenv("KAVO_DRIVES",
           ("E=" + board.string() + ";F=" + board.string() + "/;G=" + other.string()).c_str(), 1);

    std::unique_ptr<platform::DriveLock> first = claim('E', "kavo-cli");
    ASSERT_TRUE(first) << problem_;
    for (const char letter : {'E', 'F'}) {
        SCOPED_TRACE(letter);
        EXPECT_FALSE(claim(letter, "kavo"));
        EXPECT_TRUE(problem_.empty()) << problem_;
        EXPECT_EQ(holder_.pid, static_cast<long>(getpid()));
        EXPECT_EQ(holder_.program, "kavo-cli");
    }
    std::unique_ptr<platform::DriveLock> elsewhere = claim('G', "kavo");
    EXPECT_TRUE(elsewhere) << problem_;

    first.reset();
    std::unique_ptr<platform::DriveLock> second = claim('F', "kavo\nwith a line");
    ASSERT_TRUE(second) << problem_;
    EXPECT_FALSE(claim('E', "kavo-cli"));
    EXPECT_EQ(holder_.program, "kavo?with a line");
}

TEST_F(DriveLocks, ALetterThatNamesNothingCannotBeClaimed) {
    setenv("KAVO_DRIVES", ("E=" + (root_.path() / "missing").string()).c_str(), 1);
    EXPECT_FALSE(claim('E', "kavo"));
    EXPECT_FALSE(problem_.empty());
    EXPECT_EQ(holder_.pid, 0);
    EXPECT_FALSE(claim('Q', "kavo"));
    EXPECT_FALSE(problem_.empty());
}

} // namespace
