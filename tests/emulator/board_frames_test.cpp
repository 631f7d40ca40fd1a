// The board's side of the frame contract: checks, modes, replies, the key.
#include "frame_builder.h"

#include <gtest/gtest.h>

using namespace frametest;

namespace {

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
    EXPECT_EQ(b.board.receive(badMarker.data(), badMarker.size()), 0u);
    send(b.board, init);
    EXPECT_EQ(b.board.mode(), board::Board::Mode::Idle);
    ASSERT_EQ(b.lines.size(), 3u);
    EXPECT_NE(b.lines[0].find("crc=BAD; ignored"), std::string::npos) << b.lines[0];
    EXPECT_NE(b.lines[1].find("crc=BAD; bad marker; ignored"), std::string::npos) << b.lines[1];
    EXPECT_NE(b.lines[2].find("GB bus not selected; ignored"), std::string::npos) << b.lines[2];

    // In one write, a bad frame between good ones is skipped, the others run.
    std::vector<uint8_t> all;
    for (const Frame &f : {select, badCheck, init})
        all.insert(all.end(), f.begin(), f.end());
    all.resize(all.size() + 100); // and a trailing piece shorter than a frame
    EXPECT_EQ(b.board.receive(all.data(), all.size()), 2u);
    EXPECT_EQ(b.board.mode(), board::Board::Mode::Gb);
    EXPECT_NE(b.lines.back().find("partial frame of 100 bytes"), std::string::npos);
}

TEST(BoardFrames, BusCommandsNeedTheirModeAndWindowIsIdleUntilInit) {
    LoggedBoard b;
    EXPECT_EQ(window(b.board, 0, 4), std::vector<uint8_t>(4, 0xFF));
    send(b.board, gbBusWrite(0x2000, 1));
    EXPECT_NE(b.lines.back().find("not in GB mode; ignored"), std::string::npos);
    enterGb(b.board);
    send(b.board, gba(CmdGbaRomAddress, 0x100, 0));
    EXPECT_NE(b.lines.back().find("not in GBA mode; ignored"), std::string::npos);
    // Selecting the other bus leaves the board idle until that bus's init.
    send(b.board, boardCommand(CmdSelectGba));
    EXPECT_EQ(b.board.mode(), board::Board::Mode::Idle);
}

TEST(BoardFrames, FirmwareIdentificationSitsAt0x8000) {
    board::Board b(nullptr, "KDX_PCB02_FW303");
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
    EXPECT_EQ(std::vector<uint8_t>(b.writeKey().begin(), b.writeKey().end()), second);
}
