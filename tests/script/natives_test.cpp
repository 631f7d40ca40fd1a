/*
 * Calls the natives from small Squirrel scripts and compares what each call leaves behind: log
 * lines, progress pairs, the buffer, the transferred count and the frames sent to the test board.
 * A test sets up the board and the context, passes a script body to run(), and then reads the
 * results back. The context is shared by test, log and VM, and its transferred count is also the
 * position in the buffer where the next transfer starts. That count carries over from one run() to
 * the next, so a test that wants to start at zero again resets it.
 */
#include "device/bus_access.h"
#include "device/device_link.h"
#include "device/frames.h"
#include "device/transfers.h"
#include "script/natives.h"
#include "script/script.h"
#include "test_bench.h"
#include "vm_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace testbench;

namespace {

// Every native bound under its script name, as one VM could never have them
// all at once: the two-variant names get a suffix here.
struct Binding {
    const char *name;
    SQFUNCTION function;
};
// Here cpu_read and ram_write mean the GB variants, while the GBA ones are reached as gba_cpu_read
// and gba_ram_write. Operations bind both variants under the plain name, chosen by system.
const Binding kAllNatives[] = {
    {"cpu_read", nativeGbCpuRead},        {"gba_cpu_read", nativeGbaCpuRead},
    {"cpu_write", nativeCpuWrite},        {"ram_read", nativeRamRead},
    {"ram_write", nativeGbRamWrite},      {"gba_ram_write", nativeGbaRamWrite},
    {"ram_erase", nativeRamErase},        {"rom_write", nativeRomWrite},
    {"rom_flash_cfg", nativeRomFlashCfg},
};

class NativesTest : public ::testing::Test {
protected:
    // GB mode is entered last, so each test starts in it, and a test of a GBA transfer calls
    // enterGbaMode() itself before running its script.
    void SetUp() override {
        ASSERT_EQ(findDevice(0), 1);
        ASSERT_NE(enterGbaMode(), 0);
        ASSERT_NE(enterGbMode(), 0);
        // These two sizes are the second half of the progress pairs expected below: 0x10000 for
        // ROM transfers and GB reads, 0x2000 for save transfers, unless a test changes them.
        context.romSize = 0x10000;
        context.ramSize = 0x2000;
        context.buffer.assign(0x10000, 0);
        for (const Binding &binding : kAllNatives) {
            registerNative(script.vm, binding.name, binding.function);
        }
    }

    // Runs body inside `function t(h)`; a caught error is printed as "E:".
    bool run(const std::string &body) {
        // Log and command file are emptied first, so what a test finds afterwards comes from this
        // body alone. Frames of an earlier run have to be copied before the next call.
        log.clear();
        board.removeCommandFile();
        const std::string source =
            "function t(h) {\n try {\n" + body + "\n } catch (e) { print(\"E:\" + e); }\n}\n";
        if (!script.load(source)) {
            return false;
        }
        // True means that the entry ran to its end, which it also does when the catch inside t
        // swallowed an error. Tests therefore look at the log lines as well to tell success from a
        // caught failure.
        return SQ_SUCCEEDED(callScriptEntry(script.vm, "t", &context, {}));
    }

    // The order of these members matters: C++ builds them from top to bottom and destroys them in
    // reverse, and both log and script are given the context, so it has to be declared before
    // them.
    PlainBoard board;
    OperationContext context;
    ReportLog log{context};
    ScriptVm script{&context};
};

struct ArgumentCase {
    const char *call;
    const char *message; // empty: the call succeeds
};

// Where a call has two mistakes, the expected message shows which check comes first. cpu_read(1,
// 0x4000, 1.5) has a bad handle and a float but reports the type, and rom_flash_cfg(1) reports the
// count, so the handle is examined last.
TEST_F(NativesTest, ArgumentErrorsInCheckOrderTouchNothing) {
    const ArgumentCase cases[] = {
        // Too few, a float, a string, no handle, an integer as handle.
        {"cpu_read(h, 0)", "argument number error"},
        {"cpu_read(h, 0, 1.5)", "argument type error"},
        {"cpu_read(h, \"0\", 16)", "argument type error"},
        {"cpu_read(0x4000, 0x4000)", "argument number error"},
        {"cpu_read(1, 0x4000, 0x4000)", "1st argument must be d (userpointer)"},
        {"cpu_read(1, 0x4000, 1.5)", "argument type error"},
        {"gba_cpu_read(h, 0)", "argument number error"},
        {"gba_cpu_read(h, 0.5, 16)", "argument type error"},
        {"gba_cpu_read(h, 0, \"16\")", "argument type error"},
        {"gba_cpu_read(0, 16)", "argument number error"},
        {"gba_cpu_read(1, 0, 16)", "1st argument must be d (userpointer)"},
        {"ram_read(h, 0)", "argument number error"},
        {"ram_read(h, 0, 16.0)", "argument type error"},
        {"ram_read(h, null, 16)", "argument type error"},
        {"ram_read(0, 16)", "argument number error"},
        {"ram_read(1, 0, 16)", "1st argument must be d (userpointer)"},
        {"ram_write(h, 0)", "argument number error"},
        {"ram_write(h, 0, 1.5)", "argument type error"},
        {"ram_write(h, true, 16)", "argument type error"},
        {"ram_write(0, 16)", "argument number error"},
        {"ram_write(1, 0, 16)", "1st argument must be d (userpointer)"},
        {"gba_ram_write(h, 0)", "argument number error"},
        {"gba_ram_write(h, 0, 1.5)", "argument type error"},
        {"gba_ram_write(h, \"0\", 16)", "argument type error"},
        {"gba_ram_write(0, 16)", "argument number error"},
        {"gba_ram_write(1, 0, 16)", "1st argument must be d (userpointer)"},
        {"rom_write(h, 0)", "argument number error"},
        {"rom_write(h, 0, 1.5)", "argument type error"},
        {"rom_write(h, \"0\", 16)", "argument type error"},
        {"rom_write(0, 16)", "argument number error"},
        {"rom_write(1, 0, 16)", "1st argument must be d (userpointer)"},
        {"rom_flash_cfg(h)", "argument number error"},
        {"rom_flash_cfg(h, 1.5)", "argument type error"},
        {"rom_flash_cfg(h, \"1\")", "argument type error"},
        {"rom_flash_cfg(1)", "argument number error"},
        {"rom_flash_cfg(1, 1)", "1st argument must be d (userpointer)"},
        {"cpu_write(h, 0x2000)", "argument number error"},
        {"cpu_write(h, 0x2000, 1.5)", "argument type error"},
        {"cpu_write(h, \"0x2000\", 1)", "argument type error"},
        {"cpu_write(0x2000, 1)", "argument number error"},
    };
    for (const ArgumentCase &c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(run(c.call));
        EXPECT_EQ(log.lines(), QStringList{QString("E:") + c.message});
        EXPECT_FALSE(board.hasCommandFile());
        // The count is not reset inside the loop, so a refused call that advanced it would also
        // fail the cases after it.
        EXPECT_EQ(context.transferred, 0);
        EXPECT_TRUE(log.progress().empty());
    }
}

// Without a try in the script the error leaves the entry, which then returns a negative result.
// The text is searched for in the joined log because the engine's report may put more around it.
TEST_F(NativesTest, UncaughtArgumentErrorFailsTheEntry) {
    ASSERT_TRUE(script.load("function t(h) { cpu_read(h, 0); }"));
    EXPECT_LT(callScriptEntry(script.vm, "t", &context, {}), 0);
    EXPECT_TRUE(log.lines().join("").contains("argument number error"));
}

TEST_F(NativesTest, CpuWriteHandleIsNotExaminedAndEraseTakesAnything) {
    ASSERT_TRUE(run("cpu_write(1, 0x2000, 5)"));
    EXPECT_TRUE(log.lines().isEmpty());
    ASSERT_EQ(board.frames().size(), 1u);

    ASSERT_TRUE(run("ram_erase(); ram_erase(\"any\", 1.5)"));
    EXPECT_TRUE(log.lines().isEmpty());
    const auto frames = board.frames();
    // Two erase calls still leave a single frame, so the number of frames cannot be used to count
    // calls.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][1], GroupGba);
    EXPECT_EQ(frames[0][2], CmdGbaSaveErase);
}

TEST_F(NativesTest, GbReadFillsTheBufferInCallOrderWithProgressAgainstRomSize) {
    const Bytes window = pattern(0x10000);
    board.setRomWindow(window);
    context.ramSize = 0x8000; // progress of a GB read is always against romSize
    ASSERT_TRUE(run("cpu_read(h, 0x4000, 0x4000); cpu_read(h, 0x10010, 16);"));
    EXPECT_TRUE(log.lines().isEmpty());
    // 0x4000 + 16 = 0x4010 bytes. The second read lands at buffer offset 0x4000, right behind the
    // first, since the place in the buffer follows the transferred count and not the bus address.
    EXPECT_EQ(context.transferred, 0x4010);
    EXPECT_TRUE(
        std::equal(window.begin() + 0x4000, window.begin() + 0x8000, context.buffer.begin()));
    // 0x10010 is taken modulo 65536: the second read comes from 0x0010.
    EXPECT_TRUE(
        std::equal(window.begin() + 0x10, window.begin() + 0x20, context.buffer.begin() + 0x4000));
    EXPECT_EQ(log.progress(),
              (std::vector<std::pair<int, int>>{{0x4000, 0x10000}, {0x4010, 0x10000}}));
}

// The bar never runs past its end, nor below zero when the size it counts
// against is not positive (a script can read whatever the size says).
TEST_F(NativesTest, ProgressStaysBetweenZeroAndTheSize) {
    board.setRomWindow(pattern(0x10000));
    // Each case reads 0x4000 bytes. A size of 0x8000 leaves the count as it is and 0x2000 caps it
    // to 0x2000. With 0 or -1 no cap is applied, as it would turn the count into 0 or -1.
    const struct {
        int romSize;
        std::pair<int, int> reported;
    } cases[] = {
        {0x8000, {0x4000, 0x8000}},
        {0x2000, {0x2000, 0x2000}},
        {0, {0x4000, 0}},
        {-1, {0x4000, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.romSize);
        context.romSize = c.romSize;
        // Without this reset the second case would start at 0x4000 and the reported counts would
        // depend on the order of the cases.
        context.transferred = 0;
        log.clear();
        ASSERT_TRUE(run("cpu_read(h, 0x4000, 0x4000);"));
        EXPECT_EQ(log.progress(), (std::vector<std::pair<int, int>>{c.reported}));
    }
}

// A read-back of a write's last block: reads wholly below fetchFrom are
// counted but never reach the board; a read that crosses it fetches from
// there on (GB and GBA save addresses count bytes), GBA ROM reads whole.
TEST_F(NativesTest, ReadsBelowFetchFromAreCountedNotFetched) {
    const Bytes window = pattern(0x10000, 5);
    board.setRomWindow(window);
    context.buffer.assign(0x10000, 0xEE);
    // fetchFrom is a position in the transfer, not a bus address. The first read covers 0 to 0xFF
    // and is skipped whole. The second covers 0x100 to 0x1FF and crosses 0x180 after 0x80 bytes,
    // so its fetch starts at bus address 0x2080. The 0xEE filler shows that nothing below 0x180
    // was stored.
    context.fetchFrom = 0x180;
    ASSERT_TRUE(run("cpu_read(h, 0x1000, 0x100); cpu_read(h, 0x2000, 0x100);"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(context.transferred, 0x200);
    EXPECT_EQ(log.progress().back(), (std::pair<int, int>{0x200, 0x10000}));
    EXPECT_TRUE(std::all_of(context.buffer.begin(), context.buffer.begin() + 0x180,
                            [](uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(std::equal(window.begin() + 0x2080, window.begin() + 0x2100,
                           context.buffer.begin() + 0x180));

    // Nothing below fetchFrom needs the window at all.
    QFile::remove(board.path("DUMP.ROM"));
    // With the window gone, a read of 0x180 bytes ends exactly at fetchFrom and still succeeds.
    // The next single byte sits at position 0x180, has to be fetched, and fails.
    context.transferred = 0;
    ASSERT_TRUE(run("cpu_read(h, 0, 0x180);"));
    EXPECT_TRUE(log.lines().isEmpty());
    ASSERT_TRUE(run("cpu_read(h, 0, 1);"));
    EXPECT_TRUE(log.lines().join("").contains("read error"));
}

// Lengths are taken modulo 65536: 65536 becomes 0, which succeeds, moves nothing and sends no
// frame, and 65537 becomes 1.
TEST_F(NativesTest, GbLengthsAreSixteenBit) {
    board.setRomWindow(pattern(0x10000, 3));
    ASSERT_TRUE(run("cpu_read(h, 0, 65536)"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(context.transferred, 0);
    ASSERT_TRUE(run("cpu_read(h, 0x20, 65537)"));
    EXPECT_EQ(context.transferred, 1);
    EXPECT_EQ(context.buffer[0], pattern(0x10000, 3)[0x20]);

    context.transferred = 0;
    ASSERT_TRUE(run("rom_write(h, 0x100, 65536)"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(context.transferred, 0);
    EXPECT_TRUE(board.frames().empty());
    ASSERT_TRUE(run("rom_write(h, 0x100, 65537)"));
    EXPECT_EQ(context.transferred, 1);
    const auto frames = board.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frameAddress16(frames[0]), 0x100);
    EXPECT_EQ(frameLength16(frames[0]), 1);
}

TEST_F(NativesTest, GbaReadIsCappedAtOneMebibyte) {
    ASSERT_NE(enterGbaMode(), 0);
    // The window holds 4096 bytes more than the cap, and the buffer below has room for the whole
    // 0x200000 asked, so neither of them can be what ends the read at 0x100000.
    const Bytes window = pattern(0x100000 + 4096, 9);
    board.setRomWindow(window);
    context.romSize = 0x200000;
    context.buffer.assign(0x200000, 0);
    ASSERT_TRUE(run("gba_cpu_read(h, 0x100000, 0x200000)"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(context.transferred, 0x100000);
    // Data for address 0x100000 come from the start of the window: in GBA mode the address travels
    // in the frame, whereas a GB read uses the address as an offset into the window.
    EXPECT_TRUE(std::equal(window.begin(), window.begin() + 0x100000, context.buffer.begin()));
    EXPECT_EQ(context.buffer[0x100000], 0);
    EXPECT_EQ(log.progress(), (std::vector<std::pair<int, int>>{{0x100000, 0x200000}}));
    const auto frames = board.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][2], CmdGbaRomAddress);
    EXPECT_EQ(frames[0][6], 0x10); // address bits 16-23
}

TEST_F(NativesTest, GbaSaveAddressesAreTheLow32Bits) {
    ASSERT_NE(enterGbaMode(), 0);
    context.buffer = transferBuffer(pattern(0x2000, 5));
    // 0x100000100 needs 33 bits; its low 32 bits are 0x100, which the frame carries low byte first
    // in bytes 4 and 5. The data follow from byte 12.
    ASSERT_TRUE(run("gba_ram_write(h, 0x100000100, 256)"));
    EXPECT_TRUE(log.lines().isEmpty());
    const auto frames = board.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][2], CmdGbaSramWrite);
    EXPECT_EQ(frames[0][4] | frames[0][5] << 8, 0x100);
    EXPECT_TRUE(
        std::equal(context.buffer.begin(), context.buffer.begin() + 256, frames[0].begin() + 12));
    EXPECT_EQ(log.progress(), (std::vector<std::pair<int, int>>{{256, 0x2000}}));
}

TEST_F(NativesTest, GbaSaveReadGoesThroughTheCurrentSaveMode) {
    ASSERT_NE(enterGbaMode(), 0);
    // The script call names no save type. The mode selected here decides which read command is
    // sent, in this case the 64k flash one.
    selectSaveMode(SaveFlash64k);
    const Bytes reply = pattern(64, 1);
    board.setReply(reply);
    ASSERT_TRUE(run("ram_read(h, 0x1000, 64)"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(context.transferred, 64);
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), context.buffer.begin()));
    EXPECT_EQ(log.progress(), (std::vector<std::pair<int, int>>{{64, 0x2000}}));
    const auto frames = board.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][2], CmdGbaFlash64Read);
}

// Arguments after the handle are taken as address and value pairs. A last address without a value
// is dropped unexamined, even a float, and so is everything after the eighth pair: nine pairs give
// eight frames, in the order written.
TEST_F(NativesTest, CpuWriteCollectsAtMostEightCompletePairs) {
    struct Case {
        const char *call;
        std::vector<uint16_t> addresses;
    };
    const Case cases[] = {
        {"cpu_write(h, 0x2000, 1)", {0x2000}},
        {"cpu_write(h, 0x2000, 1, 0x3000)", {0x2000}},
        {"cpu_write(h, 0x2000, 1, 1.5)", {0x2000}},
        {"cpu_write(h, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0)",
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"cpu_write(h, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9.5, \"x\")",
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(run(c.call));
        EXPECT_TRUE(log.lines().isEmpty());
        const auto frames = board.frames();
        ASSERT_EQ(frames.size(), c.addresses.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i][2], CmdGbBusWrite);
            EXPECT_EQ(frameAddress16(frames[i]), c.addresses[i]);
        }
    }
    EXPECT_TRUE(log.progress().empty());
    EXPECT_EQ(context.transferred, 0);

    // A wrong type inside a complete pair fails the whole call. The valid first pair is not sent
    // either, so the types are checked before anything reaches the board.
    ASSERT_TRUE(run("cpu_write(h, 0x2000, 1, 0x3000, 1.5)"));
    EXPECT_EQ(log.lines(), QStringList{"E:argument type error"});
    EXPECT_FALSE(board.hasCommandFile());
}

TEST_F(NativesTest, GbRamWriteOffsetAndBusAddressNameTheSameByte) {
    context.buffer = transferBuffer(pattern(0x2000, 2));
    ASSERT_TRUE(run("ram_write(h, 0x0010, 16)"));
    // Copied now because the next run() removes the command file.
    const auto first = board.frames();
    ASSERT_TRUE(run("ram_write(h, 0xA010, 16)"));
    const auto second = board.frames();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0][2], CmdGbRamWrite);
    // The offset 0x0010 is sent as 0xA010, and the bus address 0xA010 goes out unchanged.
    EXPECT_EQ(frameAddress16(first[0]), 0xA010);
    EXPECT_EQ(frameAddress16(second[0]), 0xA010);
    // Each write takes the next bytes of the buffer.
    EXPECT_TRUE(
        std::equal(context.buffer.begin(), context.buffer.begin() + 16, first[0].begin() + 7));
    EXPECT_TRUE(std::equal(context.buffer.begin() + 16, context.buffer.begin() + 32,
                           second[0].begin() + 7));
    EXPECT_EQ(context.transferred, 32);
}

TEST_F(NativesTest, RomFlashCfgLooksOnlyAtBitZero) {
    context.buffer = transferBuffer(pattern(0x10000, 4));
    // 3 is binary 11, so bit 0 selects the alternative flash write; 2 is binary 10 and selects the
    // plain one. The choice is kept in busAccess(), outside the context.
    ASSERT_TRUE(run("rom_flash_cfg(h, 3); rom_write(h, 0, 16)"));
    EXPECT_EQ(busAccess().gbFlashWrite, writeGbFlashAlt);
    ASSERT_EQ(board.frames().size(), 1u);
    EXPECT_EQ(board.frames()[0][2], CmdGbFlashWriteAlt);

    ASSERT_TRUE(run("rom_flash_cfg(h, 2); rom_write(h, 16, 16)"));
    EXPECT_EQ(busAccess().gbFlashWrite, writeGbFlash);
    ASSERT_EQ(board.frames().size(), 1u);
    EXPECT_EQ(board.frames()[0][2], CmdGbFlashWrite);
    // Only the second write is in the log, which run() emptied, but its count is 32 because the
    // first 16 bytes are still in transferred.
    EXPECT_EQ(log.progress(), (std::vector<std::pair<int, int>>{{32, 0x10000}}));
}

// A transfer that would pass the end of the buffer is refused whole.
TEST_F(NativesTest, TransfersBeyondTheBufferMoveNothing) {
    board.setRomWindow(pattern(0x10000, 6));
    context.buffer.assign(32, 0xEE);
    // Half of the 32 bytes are used up, so 17 more would end at 33 and are refused. The 16 bytes
    // read at the end of the test reach exactly 32 and pass.
    context.transferred = 16;
    const char *calls[] = {"cpu_read(h, 0, 17)",  "gba_cpu_read(h, 0, 17)",  "ram_read(h, 0, 17)",
                           "ram_write(h, 0, 17)", "gba_ram_write(h, 0, 17)", "rom_write(h, 0, 17)"};
    for (const char *call : calls) {
        SCOPED_TRACE(call);
        // ram_read has no GB variant, so it needs GBA mode just as the calls with the gba_ prefix
        // do.
        if (std::string(call).find("gba_") == 0 || std::string(call).find("ram_read") == 0) {
            ASSERT_NE(enterGbaMode(), 0);
        } else {
            ASSERT_NE(enterGbMode(), 0);
        }
        ASSERT_TRUE(run(call));
        EXPECT_EQ(log.lines(), QStringList{"E:transfer exceeds buffer"});
        EXPECT_FALSE(board.hasCommandFile());
        EXPECT_EQ(context.transferred, 16);
        EXPECT_EQ(bytesOf(context.buffer), Bytes(32, 0xEE));
    }
    ASSERT_NE(enterGbMode(), 0);
    ASSERT_TRUE(run("cpu_read(h, 0, 16)"));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(context.transferred, 32);
}

// A read that delivers fewer bytes than asked is an error, not a gap.
TEST_F(NativesTest, ShortReadsFailWithoutAdvancing) {
    // The window can deliver 2048 of the 4096 bytes asked. Neither the count nor the progress
    // moves for the part that did arrive.
    board.setRomWindow(pattern(2048, 7));
    ASSERT_TRUE(run("cpu_read(h, 0, 4096)"));
    EXPECT_EQ(log.lines(), QStringList{"E:read error"});
    EXPECT_EQ(context.transferred, 0);
    EXPECT_TRUE(log.progress().empty());

    ASSERT_NE(enterGbaMode(), 0);
    ASSERT_TRUE(run("gba_cpu_read(h, 0, 4096)"));
    EXPECT_EQ(log.lines(), QStringList{"E:read error"});
    EXPECT_EQ(context.transferred, 0);

    ASSERT_TRUE(script.load("function t(h) { gba_cpu_read(h, 0, 4096); }"));
    EXPECT_LT(callScriptEntry(script.vm, "t", &context, {}), 0);
}

// A write the board did not take does not count as written.
TEST_F(NativesTest, RefusedWritesFailWithoutAdvancing) {
    context.buffer = transferBuffer(pattern(0x2000, 8));
    const char *calls[] = {"ram_write(h, 0, 16)", "rom_write(h, 0, 16)", "gba_ram_write(h, 0, 16)"};
    for (const char *call : calls) {
        SCOPED_TRACE(call);
        log.clear();
        // The script is loaded and called by hand from here, since run() would call
        // removeCommandFile() after the block is set. The log is cleared by hand for the same
        // reason.
        board.blockCommandFile();
        const std::string source =
            std::string("function w(h) { try { ") + call + " } catch (e) { print(\"E:\" + e); } }";
        ASSERT_TRUE(script.load(source));
        ASSERT_GE(callScriptEntry(script.vm, "w", &context, {}), 0);
        EXPECT_EQ(log.lines(), QStringList{"E:write error"});
        EXPECT_EQ(context.transferred, 0);
        EXPECT_TRUE(log.progress().empty());
    }
    // cpu_write fails without a message of its own.
    log.clear();
    // The block from the loop still holds. The thrown value is null, so the script prints its type
    // instead of a message.
    ASSERT_TRUE(script.load(R"(function w(h) {
        try { cpu_write(h, 0x2000, 1); } catch (e) { print("E:" + typeof e); } })"));
    ASSERT_GE(callScriptEntry(script.vm, "w", &context, {}), 0);
    EXPECT_EQ(log.lines(), QStringList{"E:null"});
}

} // namespace
