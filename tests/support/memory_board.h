// The emulated board held in memory, under the device layer, with no file
// system between them: drive E holds CMD.CMD, V-DRIVER.DMP and DUMP.ROM, a
// command-file write goes to the board model's receive() when its file is
// closed (as the FUSE board acts on close), and the two reply files are read
// from the model. Every other path is the system's own, so the user's files
// still come from disk.
//
//   MemoryBoard board(std::make_unique<board::Board>(std::move(cart), "KDX_PCB02_FW303"));
//   MemoryBoard board(boardFromArgs({"--gb", romPath}));  // as kavo-board would
//   // findDevice(0), dumps, the worker ... all run against it
//
// While a MemoryBoard exists it is the device layer's platform.
#pragma once

#include "board.h"
#include "device/platform/platform.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// The board kavo-board would serve for these arguments (its command line
// without the mount point), so a test table can run on either board. Throws
// std::runtime_error on arguments kavo-board refuses, and on --save and --log,
// which only the FUSE board carries out.
std::unique_ptr<board::Board> boardFromArgs(const std::vector<std::string> &args);

class MemoryBoard final : public platform::Platform {
public:
    explicit MemoryBoard(std::unique_ptr<board::Board> model, char letter = 'E',
                         std::string label = "KAVOBOARD");
    ~MemoryBoard() override;
    MemoryBoard(const MemoryBoard &) = delete;
    MemoryBoard &operator=(const MemoryBoard &) = delete;

    board::Board &model() { return *model_; }
    // Command-file writes the board received, each as written.
    std::vector<std::vector<uint8_t>> commandWrites() const;
    // The board is unplugged: its drive goes, every later access fails.
    void unplug();

    uint32_t presentDrives() override;
    int driveType(const char *root) override;
    bool volumeLabel(const char *root, char *label, uint32_t size) override;
    bool holdDrive(char letter) override;
    platform::FileHandle openUnbuffered(const char *path) override;
    platform::FileHandle openForReading(const char *path) override;
    platform::FileHandle createForWriting(const char *path) override;
    bool setPosition(platform::FileHandle file, uint32_t offset) override;
    bool readFile(platform::FileHandle file, void *dst, uint32_t len, uint32_t *done) override;
    bool writeFile(platform::FileHandle file, const void *src, uint32_t len,
                   uint32_t *done) override;
    bool closeFile(platform::FileHandle file) override;

private:
    enum class Channel { None, Command, Reply, Window };
    // The channel a drive path names; None for a path of another drive or
    // of a file the board does not have. other: the path is not on a drive.
    Channel channelOf(const char *path, bool &other) const;
    platform::FileHandle openChannel(const char *path);
    bool present() const; // with mutex_ held

    std::unique_ptr<board::Board> model_;
    char letter_;
    std::string label_;
    bool plugged_ = true;
    platform::Platform *previous_ = nullptr;
    // Worker threads and the test thread both reach the board.
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> writes_;
};

} // namespace testsupport
