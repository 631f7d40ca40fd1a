// The board's side of the frame contract: checks, modes, replies, the key.
#include "frame_builder.h"

#include <gtest/gtest.h>

using namespace frametest;

namespace {

// The board gets a null cartridge, so these tests exercise the frame handling alone. The log
// callback captures `this`, so a LoggedBoard must stay where it was built: a copy or a moved
// object would still log into the old one's lines.
struct LoggedBoard {
    board::Board board{nullptr, "KDX_PCB02_FW303"};
    std::vector<std::string> lines;
    LoggedBoard() {
        board.setLog([this](const std::string &line) { lines.push_back(line); });
    }
};

} // namespace

TEST(BoardFrames, AcceptsAFrameWhoseCheckMatches) {
    LoggedBoard b;
    enterGb(b.board);
    // enterGb sends two frames in one write, and each gives one line here, numbered from 1 on a
    // fresh board. ASSERT is needed because the next lines index into the vector.
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[0], "frame 1: group=0xF0 code=0x02 CmdSelectGb crc=ok");
    EXPECT_EQ(b.lines[1], "frame 2: group=0x02 code=0x01 CmdGbInit address=0x0000 length=0 crc=ok");
    EXPECT_EQ(b.board.mode(), board::Board::Mode::Gb);
}

TEST(BoardFrames, IgnoresCorruptedFramesButCarriesOutTheRest) {
    LoggedBoard b;
    Frame select = boardCommand(CmdSelectGb);
    Frame init = stamped(blank(GroupGb, CmdGbInit));
    Frame badCheck = select;
    badCheck[100] ^= 0x01; // a flipped bit after stamping
    Frame badMarker = select;
    badMarker[0] = 0x5B;
    stampFrame(badMarker.data()); // check recomputed, marker restored...
    badMarker[0] = 0x5B;          // ...and broken again: only the marker is wrong

    // Neither corrupted select counts, so the init that follows has no mode.
    EXPECT_EQ(b.board.receive(badCheck.data(), badCheck.size()), 0u);
    // receive() returns 0 for a lone corrupted frame, yet the frame still leaves a log line, which
    // is why three lines are expected below after three calls.
    EXPECT_EQ(b.board.receive(badMarker.data(), badMarker.size()), 0u);
    send(b.board, init);
    EXPECT_EQ(b.board.mode(), board::Board::Mode::Idle);
    ASSERT_EQ(b.lines.size(), 3u);
    EXPECT_NE(b.lines[0].find("crc=BAD; ignored"), std::string::npos) << b.lines[0];
    EXPECT_NE(b.lines[1].find("crc=BAD; bad marker; ignored"), std::string::npos) << b.lines[1];
    EXPECT_NE(b.lines[2].find("GB bus not selected; ignored"), std::string::npos) << b.lines[2];

    // In one write, a bad frame between good ones is skipped, the others run.
    std::vector<uint8_t> all;
    // The bad frame sits in the middle on purpose. If it ended the parsing or shifted the frame
    // boundaries, init would not be carried out and the mode would stay Idle.
    for (const Frame &f : {select, badCheck, init})
        all.insert(all.end(), f.begin(), f.end());
    // The extra 100 bytes are zeros after three whole frames. They must be reported as a partial
    // frame and must not raise the count that receive() returns, which stays 2: select and init.
    all.resize(all.size() + 100); // and a trailing piece shorter than a frame
    EXPECT_EQ(b.board.receive(all.data(), all.size()), 2u);
    EXPECT_EQ(b.board.mode(), board::Board::Mode::Gb);
    EXPECT_NE(b.lines.back().find("partial frame of 100 bytes"), std::string::npos);
}

TEST(BoardFrames, BusCommandsNeedTheirModeAndWindowIsIdleUntilInit) {
    LoggedBoard b;
    // With no mode entered, a window read still succeeds with its full length and gives 0xFF in
    // each byte. An idle board therefore cannot be told from an error by length.
    EXPECT_EQ(window(b.board, 0, 4), std::vector<uint8_t>(4, 0xFF));
    send(b.board, gbBusWrite(0x2000, 1));
    EXPECT_NE(b.lines.back().find("not in GB mode; ignored"), std::string::npos);
    enterGb(b.board);
    // The frame itself is valid and correctly stamped. It is refused only because the board is in
    // GB mode at this point.
    send(b.board, gba(CmdGbaRomAddress, 0x100, 0));
    EXPECT_NE(b.lines.back().find("not in GBA mode; ignored"), std::string::npos);
    // Selecting the other bus leaves the board idle until that bus's init.
    send(b.board, boardCommand(CmdSelectGba));
    // The board was in GB mode before this select, so Idle shows that the select alone ends the
    // old mode. A caller must send the init before it uses the new bus.
    EXPECT_EQ(b.board.mode(), board::Board::Mode::Idle);
}

TEST(BoardFrames, FirmwareIdentificationSitsAt0x8000) {
    board::Board b(nullptr, "KDX_PCB02_FW303");
    // The identification is read through the reply channel, at an offset of its own. Sixteen bytes
    // cover the 15 characters of the text and the zero that ends it.
    const std::vector<uint8_t> id = replyBytes(b, 16, board::Board::kFirmwareOffset);
    EXPECT_EQ(std::string(id.begin(), id.begin() + 15), "KDX_PCB02_FW303");
    EXPECT_EQ(id[15], 0);
    // A 2048-byte read there (the program's bounce read) is served in full.
    EXPECT_EQ(replyBytes(b, 2048, 0x8000).size(), 2048u);
}

TEST(BoardFrames, EveryKeyRequestHandsOutSixteenFreshBytes) {
    board::Board b(nullptr, "X");
    send(b, boardCommand(CmdGetWriteKey));
    const std::vector<uint8_t> first = replyBytes(b, 16);
    send(b, boardCommand(CmdGetWriteKey));
    const std::vector<uint8_t> second = replyBytes(b, 16);
    EXPECT_NE(first, second);
    EXPECT_NE(first, std::vector<uint8_t>(16, 0));
    // writeKey() matches the second reply, so a new request replaces the key before it. Whoever
    // enciphers data must use the key handed out last.
    EXPECT_EQ(std::vector<uint8_t>(b.writeKey().begin(), b.writeKey().end()), second);
}

namespace {

// A board whose reads and writes go through the given options, with the
// USB model's waits recorded instead of slept.
struct OptionBoard {
    board::Board board{nullptr, "KDX_PCB02_FW303"};
    std::vector<std::string> lines;
    std::chrono::nanoseconds slept{0};
    int sleeps = 0;
    explicit OptionBoard(const board::BoardOptions &options) {
        board.setOptions(options);
        board.setLog([this](const std::string &line) { lines.push_back(line); });
        board.setSleep([this](std::chrono::nanoseconds t) {
            slept += t;
            ++sleeps;
        });
    }
    // Passes on the board's raw result: the number of bytes delivered, or a negative errno value.
    // The data itself is thrown away, since these tests look only at lengths and errors.
    int64_t read(bool reply, size_t len) {
        std::vector<uint8_t> buffer(len);
        return reply ? board.readReply(0, buffer.data(), len)
                     : board.readWindow(0, buffer.data(), len);
    }
};

} // namespace

TEST(BoardFaults, ReadsFailOrComeShortAsConfigured) {
    // A failReadAfter of -1 switches the fault off, and N lets N reads through before each later
    // one fails. shortRead halves the length and rounds down, so 17 bytes asked give 8 and a
    // single byte gives 0.
    struct Case {
        const char *what;
        int64_t failReadAfter;
        bool shortRead;
        std::vector<std::pair<size_t, int64_t>> reads; // asked, delivered (or -EIO)
    } cases[] = {
        {"sound", -1, false, {{4096, 4096}, {16, 16}, {1, 1}}},
        {"fail after 2", 2, false, {{4096, 4096}, {16, 16}, {16, -EIO}, {4096, -EIO}}},
        {"fail after 0", 0, false, {{16, -EIO}}},
        {"short", -1, true, {{4096, 2048}, {17, 8}, {1, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        board::BoardOptions options;
        options.failReadAfter = c.failReadAfter;
        options.shortRead = c.shortRead;
        OptionBoard b(options);
        bool reply = false;
        // The reads alternate, window first. In "fail after 2" the window read of 4096 and the
        // reply read of 16 use up the allowance together, so the next window read fails and so
        // does the next reply read.
        for (const auto &r : c.reads) {
            EXPECT_EQ(b.read(reply, r.first), r.second) << "asked " << r.first;
            reply = !reply; // both channel files count alike
        }
    }
}

TEST(BoardFaults, DisconnectAfterFramesLosesTheRestAndFailsEveryAccess) {
    // In the first row the limit is 3: write one delivers frames 1 and 2, write two delivers frame
    // 3 and loses frame 4, and write three loses its only frame. That gives false, true, true and
    // three logged frames.
    struct Case {
        int64_t after;
        std::vector<size_t> writes; // frames per command-file write
        std::vector<bool> lost;     // whether each write reports lost frames
        uint64_t frameLines;        // frames that reached the log
    } cases[] = {
        {3, {2, 2, 1}, {false, true, true}, 3},
        {2, {2, 1}, {false, true}, 2}, // the write that ends exactly at N still counts
        {0, {1}, {true}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        board::BoardOptions options;
        options.disconnectAfter = c.after;
        OptionBoard b(options);
        for (size_t i = 0; i < c.writes.size(); ++i) {
            std::vector<Frame> frames(c.writes[i], boardCommand(CmdSelectGb));
            send(b.board, frames);
            // lastWriteLost() speaks of the latest write alone, so it has to be checked before the
            // next send.
            EXPECT_EQ(b.board.lastWriteLost(), c.lost[i]) << "write " << i;
        }
        EXPECT_FALSE(b.board.connected());
        EXPECT_EQ(b.read(true, 16), -EIO);
        EXPECT_EQ(b.read(false, 16), -EIO);
        // rfind with position 0 is a prefix test. It counts the lines that start with "frame " and
        // leaves out other lines, such as a report of the loss.
        uint64_t frameLines = 0;
        for (const std::string &line : b.lines)
            frameLines += line.rfind("frame ", 0) == 0;
        EXPECT_EQ(frameLines, c.frameLines);
    }
}

TEST(BoardUsb, EachTransferOf64KiBCostsARoundTripPlusItsPayload) {
    using std::chrono::microseconds;
    using std::chrono::nanoseconds;
    // The time is round trips times a fixed cost plus bytes times a cost per byte. At full speed
    // 0x10001 bytes need two trips: 2 x 1000 us plus 65537 us. At high speed the rate is 33.333 ns
    // exactly, with the fraction cut: 1024 bytes take 34132.99 ns, expected as 34132.
    struct Case {
        board::UsbSpeed speed;
        bool isRead;
        size_t bytes;
        uint64_t roundTrips;
        nanoseconds time;
    } cases[] = {
        {board::UsbSpeed::Full, false, 512, 1, microseconds(1000 + 512)},
        {board::UsbSpeed::Full, true, 0x10000, 1, microseconds(1000 + 65536)},
        {board::UsbSpeed::Full, true, 0x10001, 2, microseconds(2000 + 65537)},
        {board::UsbSpeed::Full, true, 1u << 20, 16, microseconds(16000 + 1048576)},
        // 30 MB/s: 33.333 ns a byte.
        {board::UsbSpeed::High, true, 1u << 20, 16, nanoseconds(16 * 125000 + 34952183)},
        {board::UsbSpeed::High, false, 1024, 1, nanoseconds(125000 + 34132)},
        {board::UsbSpeed::None, true, 1u << 20, 16, nanoseconds(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.speed)) + " " + std::to_string(c.bytes));
        board::BoardOptions options;
        options.usb = c.speed;
        options.logTransfers = true;
        OptionBoard b(options);
        if (c.isRead) {
            std::vector<uint8_t> buffer(c.bytes);
            b.board.readWindow(0, buffer.data(), c.bytes);
        } else {
            // The byte count of a write row must be a multiple of the frame size, or the division
            // drops the rest and the byte total checked below no longer fits.
            std::vector<Frame> frames(c.bytes / kFrameSize, boardCommand(CmdSelectGb));
            send(b.board, frames);
        }
        EXPECT_EQ(b.board.usb().roundTrips, c.roundTrips);
        EXPECT_EQ(b.board.usb().bytes, c.bytes);
        EXPECT_EQ(b.slept, c.time);
        // A transfer is slept for once with its whole cost, even when it takes 16 round trips.
        // With no USB speed set the sleep function is not called at all, though the trips are
        // still counted.
        EXPECT_EQ(b.sleeps, c.time.count() > 0 ? 1 : 0);
        // The transfer line must be the first in the log. For write rows this means it comes
        // before the lines of the frames carried by that write.
        ASSERT_FALSE(b.lines.empty());
        // The text stops before the plural "s", so it matches both "1 round trip" and "16 round
        // trips".
        const std::string transfers = std::to_string(c.roundTrips) + " round trip";
        EXPECT_NE(b.lines.front().find(transfers), std::string::npos) << b.lines.front();
        EXPECT_NE(b.board.usbSummary().find("usb: " + std::to_string(c.roundTrips) + " round"),
                  std::string::npos)
            << b.board.usbSummary();
    }
}
