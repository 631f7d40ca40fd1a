// The cartridge layer's scans: the game table look-up behind Info, and the
// checks run over a whole ROM image after every dump.
#include "cart/dump_check.h"
#include "cart/gba_header.h"
#include "cart/header_logos.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kGbaTitleOffset = 0xA0;
constexpr size_t kGbaGameCodeOffset = 0xAC;
constexpr size_t kGbaHeaderSize = 0xC0;
constexpr size_t kLargestGbaRom = 32u << 20;

// The last row of the game table, so a look-up scans every record before it.
constexpr char kLastRecordCode[] = "BMZP";
constexpr uint32_t kLastRecordRomSize = 8388608;
// In no serial: the scan runs to the end and finds nothing.
constexpr char kMissingCode[] = "ZZZZ";

void putGbaHeader(uint8_t *image, const char *code) {
    std::memcpy(image + kGbaLogoOffset, kGbaLogo, kGbaLogoSize);
    std::memcpy(image + kGbaTitleOffset, "KAVO BENCH", 10);
    std::memcpy(image + kGbaGameCodeOffset, code, 4);
}

void BM_DecodeGbaHeader(benchmark::State &state, const char *code, uint32_t expectedRomSize) {
    std::vector<uint8_t> header(kGbaHeaderSize, 0);
    putGbaHeader(header.data(), code);
    for (auto _ : state) {
        GbaHeaderInfo info;
        const bool decoded = decodeGbaHeader(header.data(), info);
        if (!decoded || info.romSize != expectedRomSize) {
            state.SkipWithError("the look-up did not give the expected record");
            break;
        }
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK_CAPTURE(BM_DecodeGbaHeader, last_record, kLastRecordCode, kLastRecordRomSize)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodeGbaHeader, missing_code, kMissingCode, 0u)
    ->Unit(benchmark::kMicrosecond);

// A 32 MiB GBA image of varied bytes whose header names the last record,
// so the checks also run the known-good and game-table look-ups.
const std::vector<uint8_t> &largestGbaImage() {
    static const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> bytes(kLargestGbaRom);
        uint32_t state = 0x9E3779B9u;
        for (uint8_t &b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
        putGbaHeader(bytes.data(), kLastRecordCode);
        return bytes;
    }();
    return image;
}

// Everything logged after a dump: CRC-32, SHA-1, header checks, look-ups.
void BM_DumpChecks32M(benchmark::State &state) {
    const std::vector<uint8_t> &image = largestGbaImage();
    for (auto _ : state) {
        const QStringList lines = romDumpCheckLines(image.data(), image.size(), true);
        if (lines.size() < 2) {
            state.SkipWithError("no check lines");
            break;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kLargestGbaRom));
}
BENCHMARK(BM_DumpChecks32M)->Unit(benchmark::kMillisecond);

// The CRC-32 alone, to tell its share from the SHA-1's.
void BM_ImageCrc32_32M(benchmark::State &state) {
    const std::vector<uint8_t> &image = largestGbaImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(imageCrc32(image.data(), image.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kLargestGbaRom));
}
BENCHMARK(BM_ImageCrc32_32M)->Unit(benchmark::kMillisecond);

} // namespace
