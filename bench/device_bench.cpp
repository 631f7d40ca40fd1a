// The device layer's write paths: a 32 KiB SRAM save goes to the board as
// 128 stamped frames in one command-file write, and a GB flash bank as 35
// frames whose 8-byte heads are enciphered first.
#include "byte_pattern.h"
#include "device/frames.h"
#include "device/transfers.h"
#include "device/write_cipher.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kSramSize = 32768;
constexpr uint32_t kSramFrames = kSramSize / kGbaChunk; // 128
constexpr uint32_t kFlashBankSize = 16384;
constexpr uint32_t kFlashBankFrames = (kFlashBankSize + kGbChunk - 1) / kGbChunk; // 35

const uint8_t kKey[8] = {0x3C, 0x91, 0x0E, 0x5A, 0xD7, 0x42, 0xB8, 0x6F};

// Marker and CRC-16 of the 128 frames of a 32 KiB SRAM write: the CPU share
// of every save write, without the file.
void BM_StampSramFrames(benchmark::State &state) {
    std::vector<uint8_t> frames = testsupport::pattern(size_t{kSramFrames} * kFrameSize);
    for (auto _ : state) {
        for (uint32_t k = 0; k < kSramFrames; ++k)
            stampFrame(frames.data() + size_t{k} * kFrameSize);
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    if (!frameIsValid(frames.data() + size_t{kSramFrames - 1} * kFrameSize))
        state.SkipWithError("the last frame does not check");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSramSize);
}
BENCHMARK(BM_StampSramFrames);

// writeGbaSram of a whole 32 KiB save: frames built, stamped and written as
// one 64 KiB command file on the temporary drive.
void BM_WriteGbaSram32K(benchmark::State &state) {
    const std::vector<uint8_t> save = testsupport::pattern(kSramSize);
    for (auto _ : state) {
        const int sent = writeGbaSram(0, save.data(), kSramSize);
        if (sent != static_cast<int>(kSramFrames * kFrameSize)) {
            state.SkipWithError("writeGbaSram did not send 128 frames");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSramSize);
}
BENCHMARK(BM_WriteGbaSram32K);

// writeGbFlash of one 16 KiB bank: 35 frames, each head enciphered, stamped
// and written as one command file on the temporary drive.
void BM_WriteGbFlashBank16K(benchmark::State &state) {
    const std::vector<uint8_t> bank = testsupport::pattern(kFlashBankSize);
    setWriteKey(kKey);
    for (auto _ : state) {
        const int sent = writeGbFlash(0x4000, bank.data(), kFlashBankSize);
        if (sent != static_cast<int>(kFlashBankFrames * kFrameSize)) {
            state.SkipWithError("writeGbFlash did not send 35 frames");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFlashBankSize);
}
BENCHMARK(BM_WriteGbFlashBank16K);

// The cipher's share of a bank: 35 Blowfish blocks.
void BM_EncipherBankHeads(benchmark::State &state) {
    std::vector<uint8_t> heads = testsupport::pattern(size_t{kFlashBankFrames} * 8);
    setWriteKey(kKey);
    for (auto _ : state) {
        for (uint32_t k = 0; k < kFlashBankFrames; ++k)
            encipherBlock(heads.data() + size_t{k} * 8);
        benchmark::DoNotOptimize(heads.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFlashBankFrames);
}
BENCHMARK(BM_EncipherBankHeads);

// Keying the cipher, once per flash run after the board hands out its key:
// the Blowfish schedule runs the cipher 521 times.
void BM_SetWriteKey(benchmark::State &state) {
    for (auto _ : state) {
        setWriteKey(kKey);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetWriteKey);

} // namespace
