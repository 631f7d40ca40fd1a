// A flash write must not go ahead with a cipher keyed by zeros when the
// board did not hand out its key. The key request alone is refused by the
// platform under the device layer; every other board access stays real.
#include "device/frames.h"
#include "device/write_cipher.h"
#include "refusing_platform.h"
#include "worker_bench.h"

#include <gtest/gtest.h>

using namespace testbench;

namespace {

bool isKeyRequest(const uint8_t *data, uint32_t len) {
    return len == kFrameSize && data[kFrameGroupOffset] == GroupBoard &&
           data[kFrameCodeOffset] == CmdGetWriteKey;
}

TEST(WorkerKey, FlashWriteWithoutKeyFailsBeforeTouchingTheChip) {
    for (int operation : {int(OpGbFlashRom), int(OpGbaFlashRom)}) {
        SCOPED_TRACE(operation);
        PlainBoard board;
        board.setRomWindow(Bytes(2048, 0xFF));
        SyncWorker worker;
        SignalRecorder log(worker);
        worker.operation = operation;
        worker.fileName = board.path("in.gb");
        writeBytes(worker.fileName, pattern(4096));
        worker.scriptPath =
            board.writeScript("function cpu_erase(h, a, b) { print(\"erase\"); }\n"
                              "function cpu_flash(h, a, b) { rom_write(h, 0, 4096); }\n");

        {
            testsupport::RefusingPlatform refuse(isKeyRequest);
            worker.runHere();
            EXPECT_EQ(refuse.refused(), 1);
        }
        EXPECT_EQ(log.lines(), QStringList{"Initialize device error."});
        const std::vector<SignalEvent> events = log.events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[2].kind, SignalEvent::Error);
        EXPECT_EQ(events[2].a, 0);
    }
}

TEST(WorkerKey, FlashWriteEnciphersUnderTheBoardsKey) {
    PlainBoard board;
    const Bytes key = pattern(16, 21);
    board.setReply(key);
    SyncWorker worker;
    SignalRecorder log(worker);
    worker.operation = OpGbFlashRom;
    worker.fileName = board.path("in.gb");
    // Starts with 0xFF: the window plays the chip both blank (its first
    // byte, for the erase wait) and programmed (for the read-back).
    Bytes image = pattern(480, 22);
    image[0] = 0xFF;
    writeBytes(worker.fileName, image);
    Bytes window(2048, 0xFF);
    std::copy(image.begin(), image.end(), window.begin());
    board.setRomWindow(window);
    worker.scriptPath = board.writeScript("function cpu_erase(h, a, b) {}\n"
                                          "function cpu_flash(h, a, b) { rom_write(h, 0, a); }\n"
                                          "function cpu_dump(h, a, b) { cpu_read(h, 0, a); }\n");
    worker.runHere();
    ASSERT_EQ(log.events().back().a, 1);
    const auto frames = board.frames();
    ASSERT_EQ(frames.size(), 1u);
    BlowfishLe cipher;
    cipher.setKey(key.data(), 8);
    uint8_t head[8];
    std::copy(frames[0].begin() + 7, frames[0].begin() + 15, head);
    cipher.decipher(head);
    EXPECT_TRUE(std::equal(head, head + 8, image.begin()));
}

} // namespace
