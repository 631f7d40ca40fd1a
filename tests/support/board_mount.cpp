/*
 * Starts the board program as a child process on a fresh temporary directory, waits until its
 * files show there, and takes everything down again. The child's output goes to a file beside the
 * mount point, which later serves error messages, swap detection and the check for dropped
 * commands. Teardown keeps one order: unmount, reap the child, remove the mount point, read and
 * delete the output, remove the parent directory. A pid_ of -1 means there is no child left to
 * signal or wait for.
 */
#include "board_mount.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace testcart {

namespace {

using Clock = std::chrono::steady_clock;

// What kavo-board says about a command file closed with unsynced data.
constexpr char kNeverSynced[] = "bytes never synced; dropped";

// On the mount a stat is also a request to the board, which swapCartridge relies on.
bool exists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs a helper program to its end; true when it exited with status 0.
bool runQuietly(const std::vector<std::string> &argv) {
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits up to timeoutMs for the child; true (and its status) once it ended.
bool waitFor(pid_t pid, int timeoutMs, int &status) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The first look comes before the deadline check, so even a timeout of 0 notices a child
        // that has already ended.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return true; // not our child any more; nothing left to wait for
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string describeStatus(int status) {
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

} // namespace

BoardMount::BoardMount(const std::vector<std::string> &args, const std::string &label,
                       int timeoutMs)
    : BoardMount(CommandSync::Required, args, label, timeoutMs) {}

BoardMount::BoardMount(CommandSync sync, const std::vector<std::string> &args,
                       const std::string &label, int timeoutMs) {
    const std::string board = KAVO_BOARD_PATH;
    if (::access(board.c_str(), X_OK) != 0)
        throw std::runtime_error("BoardMount: kavo-board is not executable at " + board);
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        throw std::runtime_error(std::string("BoardMount: FUSE is not usable: /dev/fuse: ") +
                                 std::strerror(errno));

    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kavo-board-XXXXXX";
    // mkdtemp overwrites the XXXXXX in place, so it gets a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr)
        throw std::runtime_error("BoardMount: cannot create a temporary directory: " +
                                 std::string(std::strerror(errno)));
    parent_ = buf.data();
    dir_ = parent_ + "/" + label;
    outputPath_ = parent_ + "/board-output.txt";
    if (::mkdir(dir_.c_str(), 0755) != 0) {
        // Saved first, because rmdir may overwrite errno.
        const std::string err = std::strerror(errno);
        ::rmdir(parent_.c_str());
        throw std::runtime_error("BoardMount: cannot create " + dir_ + ": " + err);
    }

    std::vector<std::string> argv = {board, dir_, "-f"};
    if (sync == CommandSync::Required)
        argv.push_back("--require-sync");
    argv.insert(argv.end(), args.begin(), args.end());
    // Pointers are taken only once argv is complete: a later push_back could move the strings and
    // leave the pointers dangling.
    std::vector<char *> cargv;
    for (const std::string &a : argv)
        cargv.push_back(const_cast<char *>(a.c_str()));
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Must come after the open that sets up descriptor 1: the actions run in the order added, and
    // stderr is to share that file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid_, board.c_str(), &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno. pid_ goes back to -1 because
    // its content after a failed spawn is unspecified, and fail runs unmount, which would act on
    // it.
    if (rc != 0) {
        pid_ = -1;
        fail("cannot start " + board + ": " + std::strerror(rc));
    }

    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The empty mount point exists before the board mounts, so readiness is judged by the
        // files the board serves, and all three must be there.
        if (exists(path("CMD.CMD")) && exists(path("V-DRIVER.DMP")) && exists(path("DUMP.ROM"))) {
            mounted_ = true;
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Already reaped, so unmount must not wait for or signal this number, which the system
            // may give to another process.
            pid_ = -1;
            fail("kavo-board " + describeStatus(status) + " before its files appeared");
        }
        if (Clock::now() >= deadline)
            fail("kavo-board's files did not appear in " + dir_ + " within " +
                 std::to_string(timeoutMs) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

BoardMount::~BoardMount() {
    unmount();
}

void BoardMount::fail(const std::string &what) {
    // Read before unmount, which deletes the output file.
    const std::string output = boardOutput();
    // A constructor that throws gets no destructor call, so the cleanup has to happen here.
    unmount();
    throw std::runtime_error("BoardMount: " + what +
                             (output.empty() ? std::string() : "\nboard output:\n" + output));
}

std::string BoardMount::drivesEntry(char letter) const {
    return std::string(1, letter) + "=" + dir_;
}

void BoardMount::setDrivesEnv(char letter) const {
    ::setenv("KAVO_DRIVES", drivesEntry(letter).c_str(), 1);
}

std::string BoardMount::boardOutput() const {
    std::ifstream in(outputPath_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BoardMount::swapCartridge(int timeoutMs) {
    constexpr char kSwapped[] = "cartridge swapped: ";
    const auto swaps = [this, &kSwapped] {
        const std::string output = boardOutput();
        size_t count = 0;
        for (size_t at = output.find(kSwapped); at != std::string::npos;
             at = output.find(kSwapped, at + 1))
            ++count;
        return count;
    };
    // Swaps are counted rather than searched for, so the line of an earlier swap does not pass for
    // this one: with one line logged, the loop below waits for a second.
    const size_t before = swaps();
    // The pid_ test must come first: kill with -1 would signal every process the caller may
    // signal.
    if (pid_ <= 0 || ::kill(pid_, SIGUSR1) != 0)
        throw std::runtime_error("BoardMount: no board to swap the cartridge of");
    // The board swaps before the next request it serves: a look at the
    // folder is one.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (swaps() == before) {
        if (Clock::now() >= deadline)
            throw std::runtime_error("BoardMount: the board did not swap its cartridge within " +
                                     std::to_string(timeoutMs) + " ms\nboard output:\n" +
                                     boardOutput());
        exists(path("DUMP.ROM"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string BoardMount::unmount() {
    std::string problem;
    if (pid_ > 0) {
        // fusermount3 lets an ordinary user unmount; umount is the fallback when that does not
        // succeed.
        if (!runQuietly({"fusermount3", "-u", dir_}) && !runQuietly({"umount", dir_}))
            problem = "unmounting " + dir_ + " failed";
        int status = 0;
        // Allows 10 s for a normal end, then 2 s after SIGTERM and 2 s after SIGKILL. The first
        // problem found is kept, so a failed unmount is not hidden by the forced end that follows
        // it.
        if (waitFor(pid_, 10000, status)) {
            if (problem.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                problem = "kavo-board " + describeStatus(status) + " at unmount";
        } else {
            ::kill(pid_, SIGTERM);
            if (!waitFor(pid_, 2000, status)) {
                ::kill(pid_, SIGKILL);
                waitFor(pid_, 2000, status);
            }
            if (problem.empty())
                problem = "kavo-board did not end after unmount";
        }
        pid_ = -1;
    }
    // dir_ keeps its value after the first call, so a repeated call gets here too; once the
    // directory is gone, rmdir meets ENOENT and the detaching is skipped.
    if (mounted_ || !dir_.empty()) {
        // A board that died leaves a dead mount behind; detach it so the
        // directory can go.
        if (::rmdir(dir_.c_str()) != 0 && errno != ENOENT) {
            // The lazy form (-z) detaches the mount at once even when it is busy, so the second
            // rmdir can succeed.
            runQuietly({"fusermount3", "-uz", dir_});
            ::rmdir(dir_.c_str());
        }
        mounted_ = false;
    }
    if (!outputPath_.empty()) {
        // The board logs each command it dropped because it was never
        // synced (when no --log takes the line): a real board would not
        // have carried it out either.
        const std::string output = boardOutput();
        const size_t dropped = output.find(kNeverSynced);
        if (problem.empty() && dropped != std::string::npos) {
            // Cuts out the whole line around the match. With no newline before it, start is npos
            // and start + 1 wraps to 0, so end - (start + 1) is still the line's length.
            const size_t start = output.rfind('\n', dropped);
            const size_t end = output.find('\n', dropped);
            problem =
                "the board dropped command data: " +
                output.substr(start == std::string::npos ? 0 : start + 1,
                              end == std::string::npos ? std::string::npos : end - (start + 1));
        }
        ::unlink(outputPath_.c_str());
        // Empty marks the output as dealt with: a second call skips this part, so a dropped
        // command is reported once.
        outputPath_.clear();
    }
    if (!parent_.empty())
        ::rmdir(parent_.c_str());
    return problem;
}

} // namespace testcart
