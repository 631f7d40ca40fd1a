// Mounts the emulated board for an end-to-end test and takes it down again.
//
//   BoardMount board({"--gb", romPath});
//   board.setDrivesEnv();            // KAVO_DRIVES=E=<mount dir>
//   ... run the program against drive E ...
//
// The board runs with --require-sync unless a test asks for the board that
// acts on a command file at close(): a command the program leaves in the page
// cache never reaches a real board, so it must not reach this one either.
//
// Every failure (no /dev/fuse, board binary missing, board exiting, files not
// showing up in time) throws std::runtime_error with the reason and the
// board's own output: a test that cannot mount fails, it never skips.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testcart {

class BoardMount {
public:
    enum class CommandSync {
        Required, // --require-sync: only synced command data is acted on
        AtClose,  // the board acts on whatever a writer closes
    };

    // Starts `kavo-board <dir> -f --require-sync <args...>` in
    // <temp>/<label>; the label is the volume label the program sees.
    explicit BoardMount(const std::vector<std::string> &args,
                        const std::string &label = "KAVOBOARD", int timeoutMs = 10000);
    // The same, saying how command-file data reaches the board.
    BoardMount(CommandSync sync, const std::vector<std::string> &args,
               const std::string &label = "KAVOBOARD", int timeoutMs = 10000);
    ~BoardMount();
    BoardMount(const BoardMount &) = delete;
    BoardMount &operator=(const BoardMount &) = delete;

    const std::string &dir() const { return dir_; }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    // "X=<dir>", the KAVO_DRIVES entry for this board.
    std::string drivesEntry(char letter = 'E') const;
    // Sets KAVO_DRIVES to this board alone in the current process.
    void setDrivesEnv(char letter = 'E') const;
    // Whatever the board wrote to stdout/stderr so far.
    std::string boardOutput() const;

    // Swaps the cartridge of a board started with --next-gb or --next-gba
    // (SIGUSR1), as a hand would while the board stays plugged in, and waits
    // until the board says it did. Throws when it does not within timeoutMs.
    void swapCartridge(int timeoutMs = 10000);

    // Unmounts and waits for the board to end. Returns an empty string when
    // the board unmounted and exited with status 0 and dropped no command
    // data for want of a sync, else what went wrong.
    // Safe to call more than once; the destructor calls it.
    std::string unmount();

private:
    void fail(const std::string &what);

    std::string parent_;
    std::string dir_;
    std::string outputPath_;
    pid_t pid_ = -1;
    bool mounted_ = false;
};

} // namespace testcart
