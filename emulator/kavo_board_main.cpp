// kavo-board: the emulated dump board as a FUSE file system. Thin on
// purpose: it moves bytes between three files and the Board, and writes the
// save file back. Runs single-threaded so frames and reads keep their order.
// SIGUSR1 swaps the cartridge (--next-gb, --next-gba) between two requests.
#define FUSE_USE_VERSION 31

#include "board.h"
#include "device/frames.h"
#include "options.h"

#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kCommandFile[] = "/CMD.CMD";
const char kReplyFile[] = "/V-DRIVER.DMP";
const char kWindowFile[] = "/DUMP.ROM";
// Far above the largest request (a 128 KiB flash save: 512 frames, 256 KiB).
constexpr uint64_t kCommandFileMax = 16u << 20;

// What one writer has put into CMD.CMD. dirtyFrom..dirtyTo is what the
// board has not been handed yet.
struct Handle {
    std::vector<uint8_t> bytes;
    size_t dirtyFrom = SIZE_MAX;
    size_t dirtyTo = 0;
    bool synchronous = false; // opened with O_SYNC, O_DSYNC or O_DIRECT
    bool dirty() const { return dirtyFrom < dirtyTo; }
    void clean() {
        dirtyFrom = SIZE_MAX;
        dirtyTo = 0;
    }
};

struct State {
    std::unique_ptr<board::Board> board;
    board::SaveFile saveFile;
    std::string description; // of the cartridge in the slot
    // The other cartridge of --next-gb/--next-gba, out of the slot while the
    // first is in, with its save memory and file; no cartridge without them.
    board::Slot aside;
    bool swappable = false;
    FILE *log = nullptr;
    bool requireSync = false;
    std::vector<uint8_t> lastCommand;   // what CMD.CMD reads back as
    std::map<uint64_t, Handle> pending; // per open writing handle
    uint64_t nextHandle = 1;
    time_t mounted = time(nullptr);
};

State &state() {
    return *static_cast<State *>(fuse_get_context()->private_data);
}

void logLine(State &s, const std::string &line) {
    std::fprintf(s.log != nullptr ? s.log : stderr, "%s\n", line.c_str());
    if (s.log != nullptr)
        std::fflush(s.log);
}

// Set by the SIGUSR1 handler; the swap itself waits for the FUSE loop, which
// owns the board and the save files.
volatile sig_atomic_t swapAsked = 0;

void askForSwap(int) {
    swapAsked = 1;
}

// A line that must reach whoever watches the board: standard error always
// (a test or script reads it there), the --log file too when there is one.
void announce(State &s, const std::string &line) {
    std::fprintf(stderr, "kavo-board: %s\n", line.c_str());
    if (s.log != nullptr) {
        std::fprintf(s.log, "%s\n", line.c_str());
        std::fflush(s.log);
    }
}

// Runs at the start of every request: a swap never lands in the middle of
// one. The cartridge taken out keeps its save memory, so swapping back
// brings back what was written to it, and its file gets it now, as after
// every command.
void swapIfAsked(State &s) {
    if (swapAsked == 0)
        return;
    swapAsked = 0;
    if (!s.swappable) {
        announce(s, "SIGUSR1: no --next-gb or --next-gba was given; the cartridge stays");
        return;
    }
    std::string error;
    if (!s.saveFile.sync(s.board->cartridge().saveImage(), error))
        announce(s, "writing the save file failed: " + error +
                        "; it is written again when this cartridge is back or at unmount");
    std::unique_ptr<board::Cartridge> out = s.board->swapCartridge(std::move(s.aside.cartridge));
    s.aside.cartridge = std::move(out);
    std::swap(s.saveFile, s.aside.saveFile);
    std::swap(s.description, s.aside.description);
    announce(s, "cartridge swapped: took out " + s.aside.description + "; put in " + s.description);
}

// A board that has gone (--disconnect-after) answers nothing, like a disk
// pulled out of its port.
bool gone() {
    return !state().board->connected();
}

enum class FileId { None, Root, Command, Reply, Window };

FileId identify(const char *path) {
    if (std::strcmp(path, "/") == 0)
        return FileId::Root;
    if (std::strcmp(path, kCommandFile) == 0)
        return FileId::Command;
    if (std::strcmp(path, kReplyFile) == 0)
        return FileId::Reply;
    if (std::strcmp(path, kWindowFile) == 0)
        return FileId::Window;
    return FileId::None;
}

// The save memory goes back to its file after every command write that
// changed it. A failure is the writer's failure: the frames were carried
// out but their result is not safe on disk.
int syncSave(State &s) {
    std::string error;
    if (!s.saveFile.sync(s.board->cartridge().saveImage(), error)) {
        std::fprintf(stderr, "kavo-board: writing the save file failed: %s\n", error.c_str());
        return -EIO;
    }
    return 0;
}

int boardGetattr(const char *path, struct stat *st, struct fuse_file_info *) {
    swapIfAsked(state());
    if (gone())
        return -EIO;
    std::memset(st, 0, sizeof *st);
    st->st_atime = st->st_mtime = st->st_ctime = state().mounted;
    st->st_uid = getuid();
    st->st_gid = getgid();
    st->st_nlink = 1;
    switch (identify(path)) {
    case FileId::Root:
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    case FileId::Command:
        st->st_mode = S_IFREG | 0666;
        st->st_size = static_cast<off_t>(state().lastCommand.size());
        return 0;
    case FileId::Reply:
        st->st_mode = S_IFREG | 0444;
        st->st_size = static_cast<off_t>(board::Board::kReplyFileSize);
        return 0;
    case FileId::Window:
        st->st_mode = S_IFREG | 0444;
        st->st_size = static_cast<off_t>(board::Board::kWindowFileSize);
        return 0;
    case FileId::None:
        break;
    }
    return -ENOENT;
}

int boardReaddir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, struct fuse_file_info *,
                 enum fuse_readdir_flags) {
    swapIfAsked(state());
    if (gone())
        return -EIO;
    if (identify(path) != FileId::Root)
        return -ENOTDIR;
    fill(buf, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buf, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    for (const char *name : {kCommandFile, kReplyFile, kWindowFile})
        fill(buf, name + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int openCommon(const char *path, struct fuse_file_info *fi) {
    swapIfAsked(state());
    if (gone())
        return -EIO;
    const FileId id = identify(path);
    if (id == FileId::None)
        return -ENOENT;
    if (id == FileId::Root)
        return -EISDIR;
    const int access = fi->flags & O_ACCMODE;
    if (id != FileId::Command && access != O_RDONLY)
        return -EACCES;
    // Every read must reach the board: it produces the data on demand.
    fi->direct_io = 1;
    fi->keep_cache = 0;
    fi->fh = 0;
    if (id == FileId::Command && access != O_RDONLY) {
        State &s = state();
        fi->fh = s.nextHandle++;
        // The kernel passes these flags through to us; they are what makes
        // a real disk see each write before the call returns.
        s.pending[fi->fh].synchronous = (fi->flags & (O_SYNC | O_DSYNC | O_DIRECT)) != 0;
    }
    return 0;
}

int boardOpen(const char *path, struct fuse_file_info *fi) {
    return openCommon(path, fi);
}

int boardCreate(const char *path, mode_t, struct fuse_file_info *fi) {
    // The program creates CMD.CMD create-always; no other file can be made.
    if (identify(path) != FileId::Command)
        return -EACCES;
    return openCommon(path, fi);
}

int boardTruncate(const char *path, off_t, struct fuse_file_info *) {
    swapIfAsked(state());
    if (gone())
        return -EIO;
    switch (identify(path)) {
    case FileId::Command:
        return 0; // a create-always write starts from nothing anyway
    case FileId::None:
        return -ENOENT;
    default:
        return -EACCES;
    }
}

int boardWrite(const char *path, const char *data, size_t size, off_t offset,
               struct fuse_file_info *fi) {
    swapIfAsked(state());
    if (gone())
        return -EIO;
    if (identify(path) != FileId::Command)
        return -EACCES;
    auto it = state().pending.find(fi->fh);
    if (it == state().pending.end())
        return -EBADF;
    Handle &handle = it->second;
    std::vector<uint8_t> &bytes = handle.bytes;
    // The board's disk is small; a write far past any request the program
    // makes is refused instead of growing the buffer until memory runs out.
    if (offset < 0 || static_cast<uint64_t>(offset) > kCommandFileMax ||
        size > kCommandFileMax - static_cast<uint64_t>(offset))
        return -EFBIG;
    const size_t end = static_cast<size_t>(offset) + size;
    if (bytes.size() < end)
        bytes.resize(end);
    std::memcpy(bytes.data() + offset, data, size);
    handle.dirtyFrom = std::min(handle.dirtyFrom, static_cast<size_t>(offset));
    handle.dirtyTo = std::max(handle.dirtyTo, end);
    return static_cast<int>(size);
}

// Hands the board what this handle wrote since it last did, from the frame
// boundary where that starts.
int deliver(State &s, Handle &handle) {
    if (!handle.dirty())
        return 0;
    const size_t from = handle.dirtyFrom / kFrameSize * kFrameSize;
    const size_t to = handle.dirtyTo;
    handle.clean();
    s.board->receive(handle.bytes.data() + from, to - from);
    s.lastCommand = handle.bytes;
    if (s.board->lastWriteLost())
        return -EIO;
    return syncSave(s);
}

// close() waits for flush. Without --require-sync the frames are carried out
// here, in file order, before the writer's close returns. With it, data that
// only sat in the page cache is lost: a real disk would see it at some later
// write-back, long after the program read the answer.
int boardFlush(const char *path, struct fuse_file_info *fi) {
    swapIfAsked(state());
    if (identify(path) != FileId::Command)
        return 0;
    State &s = state();
    auto it = s.pending.find(fi->fh);
    if (it == s.pending.end() || !it->second.dirty())
        return 0;
    Handle &handle = it->second;
    if (s.requireSync && !handle.synchronous) {
        logLine(s, "CMD.CMD closed with " + std::to_string(handle.dirtyTo - handle.dirtyFrom) +
                       " bytes never synced; dropped, the device never saw them");
        handle.clean();
        return 0;
    }
    if (gone())
        return -EIO;
    return deliver(s, handle);
}

int boardFsync(const char *path, int, struct fuse_file_info *fi) {
    swapIfAsked(state());
    if (gone())
        return -EIO;
    if (identify(path) != FileId::Command)
        return 0;
    State &s = state();
    auto it = s.pending.find(fi->fh);
    if (it == s.pending.end())
        return 0;
    return deliver(s, it->second);
}

int boardRelease(const char *path, struct fuse_file_info *fi) {
    if (identify(path) == FileId::Command)
        state().pending.erase(fi->fh);
    return 0;
}

int boardRead(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *) {
    swapIfAsked(state());
    if (gone())
        return -EIO;
    State &s = state();
    uint8_t *dst = reinterpret_cast<uint8_t *>(buf);
    switch (identify(path)) {
    case FileId::Reply:
        return static_cast<int>(s.board->readReply(static_cast<uint64_t>(offset), dst, size));
    case FileId::Window:
        return static_cast<int>(s.board->readWindow(static_cast<uint64_t>(offset), dst, size));
    case FileId::Command: {
        if (static_cast<size_t>(offset) >= s.lastCommand.size())
            return 0;
        const size_t n = std::min(size, s.lastCommand.size() - static_cast<size_t>(offset));
        std::memcpy(buf, s.lastCommand.data() + offset, n);
        return static_cast<int>(n);
    }
    case FileId::Root:
        return -EISDIR;
    case FileId::None:
        break;
    }
    return -ENOENT;
}

int boardStatfs(const char *, struct statvfs *st) {
    swapIfAsked(state());
    if (gone())
        return -EIO;
    std::memset(st, 0, sizeof *st);
    st->f_bsize = 512;
    st->f_frsize = 512;
    st->f_blocks = (board::Board::kWindowFileSize + board::Board::kReplyFileSize) / 512;
    st->f_files = 3;
    st->f_namemax = 255;
    return 0;
}

void *boardInit(struct fuse_conn_info *, struct fuse_config *cfg) {
    cfg->direct_io = 1;
    cfg->kernel_cache = 0;
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    return fuse_get_context()->private_data;
}

void boardDestroy(void *data) {
    State &s = *static_cast<State *>(data);
    logLine(s, s.board->usbSummary());
    std::string error;
    if (!s.saveFile.sync(s.board->cartridge().saveImage(), error))
        std::fprintf(stderr, "kavo-board: writing the save file at unmount failed: %s\n",
                     error.c_str());
    // The cartridge out of the slot may hold a save its file did not take.
    if (s.aside.cartridge && !s.aside.saveFile.sync(s.aside.cartridge->saveImage(), error))
        std::fprintf(stderr, "kavo-board: writing the save file at unmount failed: %s\n",
                     error.c_str());
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(board::usageText().c_str(), stdout);
        return 0;
    }
    board::Options options;
    std::string error;
    if (!board::parseOptions(args, options, error)) {
        std::fprintf(stderr, "kavo-board: %s\n%s", error.c_str(), board::usageText().c_str());
        return 2;
    }
    board::Slot slot;
    if (!board::makeSlot(options, board::systemClock(), slot, error)) {
        std::fprintf(stderr, "kavo-board: %s\n", error.c_str());
        return 1;
    }

    State s;
    if (options.nextSlot != board::SlotKind::Unset) {
        if (!board::makeNextSlot(options, board::systemClock(), s.aside, error)) {
            std::fprintf(stderr, "kavo-board: %s\n", error.c_str());
            return 1;
        }
        s.swappable = true;
    }
    s.board = std::make_unique<board::Board>(std::move(slot.cartridge), options.firmware);
    s.saveFile = std::move(slot.saveFile);
    s.description = slot.description;
    s.board->setOptions(board::boardOptions(options));
    s.requireSync = options.requireSync;
    if (!options.logPath.empty()) {
        s.log = std::fopen(options.logPath.c_str(), "w");
        if (s.log == nullptr) {
            std::fprintf(stderr, "kavo-board: %s: %s\n", options.logPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
        FILE *log = s.log;
        s.board->setLog([log](const std::string &line) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
        });
    }
    std::fprintf(stderr, "kavo-board: %s on %s\n", slot.description.c_str(),
                 options.mountpoint.c_str());
    if (s.swappable)
        std::fprintf(stderr, "kavo-board: SIGUSR1 puts in %s\n", s.aside.description.c_str());
    // SA_RESTART: the signal must not fail a save write or the FUSE loop's
    // wait for the next request.
    struct sigaction action {};
    action.sa_handler = askForSwap;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);

    static fuse_operations ops;
    ops.getattr = boardGetattr;
    ops.readdir = boardReaddir;
    ops.open = boardOpen;
    ops.create = boardCreate;
    ops.truncate = boardTruncate;
    ops.read = boardRead;
    ops.write = boardWrite;
    ops.flush = boardFlush;
    ops.fsync = boardFsync;
    ops.release = boardRelease;
    ops.statfs = boardStatfs;
    ops.init = boardInit;
    ops.destroy = boardDestroy;

    std::vector<std::string> fuseArgs = {argv[0], options.mountpoint, "-s", "-o",
                                         "fsname=kavo-board,subtype=kavo-board"};
    if (options.foreground)
        fuseArgs.push_back("-f");
    std::vector<char *> fuseArgv;
    for (std::string &a : fuseArgs)
        fuseArgv.push_back(a.data());
    const int rc = fuse_main(static_cast<int>(fuseArgv.size()), fuseArgv.data(), &ops, &s);
    if (s.log != nullptr)
        std::fclose(s.log);
    return rc;
}
