// Transfer routines: the frames that land in the command file and the reads
// that answer them.
#include "board_dir.h"

#include "device/transfers.h"
#include "device/write_cipher.h"

#include <cstring>
#include <functional>

namespace {

// Where a family puts its address, and how many address bytes it uses.
struct Layout {
    uint8_t group;
    // The offsets count from the start of a 512-byte frame, and addressBytes is how many low-order
    // address bytes the frame carries. Higher address bits are dropped.
    size_t addressAt, addressBytes, lengthAt, dataAt;
};
// The address sits in bytes 3 and 4, the length in 5 and 6, and data starts at 7, so a full
// 480-byte chunk ends at byte 486.
constexpr Layout kGb{GroupGb, 3, 2, 5, 7};
constexpr Layout kGba16{GroupGba, 4, 2, 8, 12};
// Differs from kGba16 only in the third address byte, at index 6, which carries the flash bank.
// With kGba16 that byte stays out of the address.
constexpr Layout kGba24{GroupGba, 4, 3, 8, 12};

// Builds the wanted frame from the layout alone, without calling the routine under test. Stamping
// comes last, once the address, length and data are in place.
Bytes expectedDataFrame(const Layout &l, uint8_t code, uint32_t address, const uint8_t *data,
                        uint32_t len) {
    ExpectedFrame f(l.group, code);
    for (size_t i = 0; i < l.addressBytes; ++i) {
        // Low byte first: 0x10000 becomes 00 00 01 with three address bytes but 00 00 with two.
        f.bytes[l.addressAt + i] = static_cast<uint8_t>(address >> (8 * i));
    }
    f.at(l.lengthAt, {static_cast<uint8_t>(len & 0xFF), static_cast<uint8_t>(len >> 8)});
    f.data(l.dataAt, data, len);
    return f.stamped();
}

} // namespace

class Transfers : public BoardDir {};

TEST_F(Transfers, ChunkedWritesLayFramesEndToEndInOneWrite) {
    using Routine = int (*)(uint32_t, const uint8_t *, uint32_t);
    struct Case {
        const char *name;
        Routine routine;
        Layout layout;
        uint8_t code;
        // chunk is the most data one frame carries, while len is the whole request, which may span
        // several frames.
        uint32_t chunk, address, len;
    };
    // The lengths and addresses sit on the edges. 481 bytes leave one byte for a second GB frame.
    // 300 bytes from 0x1FF00 put the second frame at 0x20000, whose low 16 bits are 0. 257 bytes
    // from 0xFF00 put the last byte at 0x10000, where the bank byte turns to 1.
    const Case cases[] = {
        {"GB RAM, one full chunk", writeGbRam, kGb, CmdGbRamWrite, 480, 0xA000, 480},
        {"GB RAM, one byte over", writeGbRam, kGb, CmdGbRamWrite, 480, 0xA000, 481},
        {"GBA SRAM, 32 KB", writeGbaSram, kGba16, CmdGbaSramWrite, 256, 0, 32768},
        {"GBA SRAM, 16-bit address", writeGbaSram, kGba16, CmdGbaSramWrite, 256, 0x1FF00, 300},
        {"flash 64K never sets the bank", writeGbaFlash64k, kGba16, CmdGbaFlash64Write, 256,
         0x10000, 256},
        {"flash 128K bank byte", writeGbaFlash128k, kGba24, CmdGbaFlash128Write, 256, 0x10000, 256},
        {"flash 128K across banks", writeGbaFlash128k, kGba24, CmdGbaFlash128Write, 256, 0xFF00,
         257},
    };
    for (const Case &c : cases) {
        // Without this, a routine that wrote nothing could be checked against the frames of the
        // case before.
        removeCommandFile();
        const Bytes src = pattern(c.len, c.code);
        // Rounds up: 481 bytes in chunks of 480 give (481 + 479) / 480 = 2 frames, and 32768 in
        // chunks of 256 give 128.
        const uint32_t frames = (c.len + c.chunk - 1) / c.chunk;
        // The routines return the frame bytes written, not the data length, so 481 data bytes give
        // 1024.
        EXPECT_EQ(c.routine(c.address, src.data(), c.len), static_cast<int>(frames * 512))
            << c.name;
        const Bytes file = commandFile();
        // This has to stop the test on a wrong size, because the loop below takes frames out of
        // the file by index.
        ASSERT_EQ(file.size(), frames * 512u) << c.name;
        for (uint32_t k = 0; k < frames; ++k) {
            const uint32_t size = std::min(c.chunk, c.len - k * c.chunk);
            EXPECT_EQ(frameAt(file, k), expectedDataFrame(c.layout, c.code, c.address + k * c.chunk,
                                                          src.data() + k * c.chunk, size))
                << c.name << ", frame " << k;
        }
    }
    // The board-facing facts, spelled out once.
    removeCommandFile();
    const Bytes src = pattern(481);
    writeGbRam(0xA000, src.data(), 481);
    const Bytes file = commandFile();
    // 480 is 0x01E0, stored low byte first.
    EXPECT_EQ(file[5], 0xE0);
    EXPECT_EQ(file[6], 0x01);
    // The second frame starts 480 bytes on, at 0xA000 + 0x1E0 = 0xA1E0, and carries the one byte
    // left over.
    EXPECT_EQ(file[512 + 3], 0xE0);
    EXPECT_EQ(file[512 + 4], 0xA1);
    EXPECT_EQ(file[512 + 5], 0x01);
    // Byte 6 is the third address byte, at 4 + 2. The same address gives bank 1 through the 128K
    // routine and 0 through the 64K one. The command file is read afresh because the earlier copy
    // still holds the GB frames.
    writeGbaFlash128k(0x10000, src.data(), 256);
    EXPECT_EQ(commandFile()[6], 0x01);
    writeGbaFlash64k(0x10000, src.data(), 256);
    EXPECT_EQ(commandFile()[6], 0x00);
}

TEST_F(Transfers, ZeroLengthWriteLeavesAnEmptyCommandFile) {
    for (auto routine : {writeGbRam, writeGbaSram, writeGbFlash}) {
        // Old contents are put in first, so an empty file afterwards shows that the call truncated
        // it and did not just leave it alone.
        writeBytes(file(kCommandFile), Bytes(512, 1));
        EXPECT_EQ(routine(0, nullptr, 0), 0);
        EXPECT_TRUE(hasCommandFile());
        EXPECT_TRUE(commandFile().empty());
    }
}

TEST_F(Transfers, ByteWritesSendOneFramePerPairInOrder) {
    // The second pair is too wide on purpose: address 0x100AA is sent as AA 00 and value 0x198 as
    // 98, so only the low 16 and 8 bits go out.
    const uint32_t addresses[] = {0x2000, 0x100AA, 0x0555};
    const uint32_t values[] = {0x01, 0x198, 0xF0};
    EXPECT_EQ(writeGbBytes(addresses, values, 3), 1536);
    const Bytes file = commandFile();
    ASSERT_EQ(file.size(), 1536u);
    EXPECT_EQ(frameAt(file, 0),
              ExpectedFrame(GroupGb, CmdGbBusWrite).at(3, {0x00, 0x20, 0x01}).stamped());
    EXPECT_EQ(frameAt(file, 1),
              ExpectedFrame(GroupGb, CmdGbBusWrite).at(3, {0xAA, 0x00, 0x98}).stamped());
    EXPECT_EQ(frameAt(file, 2),
              ExpectedFrame(GroupGb, CmdGbBusWrite).at(3, {0x55, 0x05, 0xF0}).stamped());
}

TEST_F(Transfers, FlashWritesEncipherEveryChunkHeadButNotTheCallersData) {
    const uint8_t key[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    // Must come before the writes: they encipher with this key, and decipherBlock below relies on
    // the same one.
    setWriteKey(key);
    struct Case {
        int (*routine)(uint32_t, const uint8_t *, uint32_t);
        uint8_t code;
        uint32_t len;
    };
    const Case cases[] = {
        {writeGbFlash, CmdGbFlashWrite, 963}, // 480 + 480 + 3: a head shorter than a block
        {writeGbFlashAlt, CmdGbFlashWriteAlt, 480},
    };
    for (const Case &c : cases) {
        const Bytes src = pattern(c.len, 9);
        // A separate copy, so that enciphering in place in the caller's buffer would show up as a
        // difference.
        const Bytes before = src;
        ASSERT_GT(c.routine(0x4000, src.data(), c.len), 0);
        EXPECT_EQ(src, before) << "the caller's buffer is left as it was";
        const Bytes file = commandFile();
        const uint32_t frames = (c.len + 479) / 480;
        ASSERT_EQ(file.size(), frames * 512u);
        for (uint32_t k = 0; k < frames; ++k) {
            // For 963 bytes the sizes are 480, 480 and 963 - 960 = 3.
            const uint32_t size = std::min(480u, c.len - k * 480);
            Bytes frame = frameAt(file, k);
            // Checked on the frame as it was sent, before the test puts the plain head back and
            // stamps it again.
            EXPECT_TRUE(frameIsValid(frame.data()));
            // Each head is enciphered on its own: deciphering it alone gives
            // the chunk's first bytes back (zero-padded for a short chunk).
            uint8_t head[8] = {};
            // Copying only the chunk's own bytes keeps the read inside src. The 3-byte chunk
            // leaves the other five bytes of head at zero.
            std::memcpy(head, src.data() + k * 480, std::min(8u, size));
            uint8_t sent[8];
            std::memcpy(sent, frame.data() + 7, 8);
            EXPECT_NE(std::memcmp(sent, head, 8), 0) << "frame " << k << " head in the clear";
            decipherBlock(sent);
            EXPECT_EQ(std::memcmp(sent, head, 8), 0) << "frame " << k;
            // Everything else is the plain data frame.
            std::memcpy(frame.data() + 7, head, 8);
            // The head has changed since the frame was sent, so the stamp must be made again
            // before comparing with a plain stamped frame.
            stampFrame(frame.data());
            Bytes plain =
                expectedDataFrame(kGb, c.code, 0x4000 + k * 480, src.data() + k * 480, size);
            EXPECT_EQ(frame, plain) << "frame " << k;
        }
    }
}

TEST_F(Transfers, ReadsSendTheirCommandAndTakeTheAnswer) {
    const Bytes reply = readBytes(file(kReplyFile));
    const Bytes window = pattern(0x20000, 4);
    putRomWindow(window);
    struct Case {
        const char *name;
        // Each call binds its own address and length, leaving only the destination open, so reads
        // with different requests fit one table.
        std::function<int(uint8_t *)> call;
        int result;
        Bytes frame;       // the command file afterwards; empty: none written
        const Bytes *from; // the file the data comes from
        uint32_t fromOffset;
    };
    // The frames show what is cut from an address: EEPROM 64K sends 0x11234 as 34 12, and GBA ROM
    // sends 0x1234567 as 67 45 23. The ROM read then takes its data from the start of the window,
    // while the GB bus read sends no frame and uses the address itself, 0xA000, as the offset in
    // the window.
    const Case cases[] = {
        {"SRAM, 10 bytes through the bounce", [](uint8_t *d) { return readGbaSram(0x0123, d, 10); },
         10, ExpectedFrame(GroupGba, CmdGbaSramRead).at(4, {0x23, 0x01}).at(8, {10, 0}).stamped(),
         &reply, 0},
        {"flash 128K, second bank", [](uint8_t *d) { return readGbaFlash128k(0x10000, d, 4096); },
         4096,
         ExpectedFrame(GroupGba, CmdGbaFlash128Read).at(4, {0, 0, 1}).at(8, {0x00, 0x10}).stamped(),
         &reply, 0},
        {"flash 64K", [](uint8_t *d) { return readGbaFlash64k(0x8000, d, 2000); }, 2000,
         ExpectedFrame(GroupGba, CmdGbaFlash64Read)
             .at(4, {0x00, 0x80})
             .at(8, {0xD0, 0x07})
             .stamped(),
         &reply, 0},
        {"EEPROM 64K, whole request", [](uint8_t *d) { return readGbaEeprom64k(0x11234, d, 8192); },
         8192,
         ExpectedFrame(GroupGba, CmdGbaEeprom64kRead)
             .at(4, {0x34, 0x12})
             .at(8, {0x00, 0x20})
             .stamped(),
         &reply, 0},
        {"EEPROM 4K", [](uint8_t *d) { return readGbaEeprom4k(0, d, 512); }, 512,
         ExpectedFrame(GroupGba, CmdGbaEeprom4kRead).at(8, {0x00, 0x02}).stamped(), &reply, 0},
        {"GBA ROM from its window", [](uint8_t *d) { return readGbaRom(0x1234567, d, 0x10000); },
         0x10000, ExpectedFrame(GroupGba, CmdGbaRomAddress).at(4, {0x67, 0x45, 0x23}).stamped(),
         &window, 0},
        {"GB bus at its address",
         [](uint8_t *d) { return readGbBus(0xA000, d, 0x2000); },
         0x2000,
         {},
         &window,
         0xA000},
    };
    for (const Case &c : cases) {
        removeCommandFile();
        // As large as the biggest read in the table, the 0x10000 bytes of GBA ROM.
        Bytes dst(0x10000, 0);
        EXPECT_EQ(c.call(dst.data()), c.result) << c.name;
        EXPECT_TRUE(std::equal(dst.begin(), dst.begin() + c.result, c.from->begin() + c.fromOffset))
            << c.name;
        if (c.frame.empty()) {
            EXPECT_FALSE(hasCommandFile()) << c.name;
        } else {
            EXPECT_EQ(commandFile(), c.frame) << c.name;
        }
    }
    removeCommandFile();
    uint8_t dst[4] = {};
    EXPECT_EQ(readGbaSram(0, dst, 0), 0);
    EXPECT_FALSE(hasCommandFile()) << "an empty save read sends nothing";
}

TEST_F(Transfers, SingleCommandsAndTheWriteKey) {
    EXPECT_EQ(eraseGbaSave(), 512);
    EXPECT_EQ(commandFile(), ExpectedFrame(GroupGba, CmdGbaSaveErase).stamped());
    // Only three address bytes fit the frame, so the top byte 0xFF is dropped and 56 34 12 is
    // sent.
    EXPECT_EQ(setGbaRomAddress(0xFF123456), 512);
    EXPECT_EQ(commandFile(),
              ExpectedFrame(GroupGba, CmdGbaRomAddress).at(4, {0x56, 0x34, 0x12}).stamped());

    const Bytes reply = readBytes(file(kReplyFile));
    uint8_t key[16] = {};
    // Success is reported as 1, not as the number of key bytes delivered.
    EXPECT_EQ(requestWriteKey(key, 16), 1);
    EXPECT_EQ(commandFile(), ExpectedFrame(GroupBoard, CmdGetWriteKey).stamped());
    EXPECT_TRUE(std::equal(key, key + 16, reply.begin()));

    uint8_t untouched[16];
    // A known fill shows whether a failed request touches the buffer; its first and last bytes are
    // checked below.
    std::memset(untouched, 0x77, sizeof untouched);
    blockCommandFile();
    EXPECT_EQ(requestWriteKey(untouched, 16), 0);
    EXPECT_EQ(untouched[0], 0x77);
    EXPECT_EQ(untouched[15], 0x77);
}

TEST_F(Transfers, EepromWritesSendWholeBlocksFrameByFrame) {
    const Bytes src = pattern(8192, 6);
    // 511 is one byte short of the 512 that the 4K routine accepts below. The 64K routine turns
    // the same length down.
    EXPECT_EQ(writeGbaEeprom4k(0x100, src.data(), 511), 0);
    EXPECT_FALSE(hasCommandFile()) << "a short 4K EEPROM write sends nothing";
    EXPECT_EQ(writeGbaEeprom64k(0, src.data(), 511), 0);
    EXPECT_FALSE(hasCommandFile());

    // Each frame is a write of its own, so the command file ends holding the
    // last one; the order of all of them is checked over the recording platform.
    EXPECT_EQ(writeGbaEeprom4k(0x1234, src.data(), 512), 512);
    // The address passed, 0x1234, does not appear in the frame. The 512 bytes go out as two
    // 256-byte frames counted from 0, so the last one carries 0x0100 and the second half of the
    // data.
    EXPECT_EQ(commandFile(), ExpectedFrame(GroupGba, CmdGbaEeprom4kWrite)
                                 .at(4, {0x00, 0x01, 0x00, 0x00})
                                 .data(12, src.data() + 256, 256)
                                 .stamped());
    EXPECT_EQ(writeGbaEeprom64k(0, src.data(), 8192), 8192);
    // 8192 bytes make 32 frames of 256, the last at 31 * 256 = 0x1F00. The result counts data
    // bytes here, not the 512-byte frames sent.
    EXPECT_EQ(commandFile(), ExpectedFrame(GroupGba, CmdGbaEeprom64kWrite)
                                 .at(4, {0x00, 0x1F})
                                 .data(12, src.data() + 0x1F00, 256)
                                 .stamped());
}

// Mended faults: each of these used to report success (or serve stale data)
// after a command or a reply read had failed.
TEST_F(Transfers, FailedCommandsAndRepliesAreFailures) {
    const Bytes src = pattern(8192);
    using Read = int (*)(uint32_t, uint8_t *, uint32_t);
    struct Case {
        const char *name;
        Read read;
        uint32_t len;
    };
    // The order matters: the reply checks further down pick the first three entries by index, the
    // reads made in chunks.
    const Case reads[] = {
        {"SRAM", readGbaSram, 8192},
        {"flash 64K", readGbaFlash64k, 8192},
        {"flash 128K", readGbaFlash128k, 8192},
        {"EEPROM 4K", readGbaEeprom4k, 512},
        {"EEPROM 64K", readGbaEeprom64k, 8192},
        {"GBA ROM", readGbaRom, 4096},
    };
    putRomWindow(pattern(0x10000));
    Bytes dst(8192);
    // The command cannot be written, while the reply file and the window
    // still hold an older answer.
    blockCommandFile();
    // Each read must return 0 although older data is there to be copied, so a failed command has
    // to end the read before the answer is used.
    for (const Case &c : reads) {
        EXPECT_EQ(c.read(0, dst.data(), c.len), 0) << c.name << ": command not written";
    }
    EXPECT_EQ(writeGbaEeprom64k(0, src.data(), 8192), 0) << "EEPROM 64K: frames not written";
    EXPECT_EQ(writeGbaEeprom4k(0, src.data(), 512), 0);

    // The command goes out but the reply cannot be read, or only in part.
    removeCommandFile();
    // Every chunk's answer stands at offset 0 of the reply file; here it
    // holds less than a whole chunk.
    putReply(Bytes(3000, 0x5A));
    for (const Case &c : {reads[0], reads[1], reads[2]}) {
        // A chunk of this request is larger than the 3000 bytes in the reply file, and the result
        // is 0, not a partial count. The 2048-byte request fits and succeeds on the same file.
        EXPECT_EQ(c.read(0, dst.data(), 8192), 0) << c.name << ": chunk delivered short";
        EXPECT_EQ(c.read(0, dst.data(), 2048), 2048) << c.name << ": a chunk that fits";
    }
    fs::remove(file(kReplyFile));
    // The command file can be written again here, so the missing reply file alone makes these
    // reads return 0.
    for (const Case &c : {reads[0], reads[1], reads[2]}) {
        EXPECT_EQ(c.read(0, dst.data(), 10), 0) << c.name << ": no reply file";
    }
}
