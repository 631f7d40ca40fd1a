// The GBA header decoder with its game-table search, over the built-in table
// and over a table made from the input, and the dump checks with the
// known-good list. The logo is put in place when the first byte asks for it.
#include "cart/dump_check.h"
#include "cart/game_database.h"
#include "cart/gba_header.h"
#include "cart_builder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kLogoOffset = 0x04;
constexpr size_t kGameCodeOffset = 0xAC;

// Records whose every field ends in a zero byte, as the table's generator
// guarantees, and otherwise hold whatever the input gives.
std::vector<GameRecord> recordsFrom(FuzzedDataProvider &input) {
    std::vector<GameRecord> records(input.ConsumeIntegralInRange<size_t>(0, 4));
    for (GameRecord &record : records) {
        auto fill = [&input](char *field, size_t width) {
            const std::vector<char> bytes = input.ConsumeBytes<char>(width - 1);
            std::memset(field, 0, width);
            std::copy(bytes.begin(), bytes.end(), field);
        };
        fill(record.title, sizeof record.title);
        fill(record.year, sizeof record.year);
        fill(record.publisher, sizeof record.publisher);
        fill(record.serial, sizeof record.serial);
        fill(record.romSize, sizeof record.romSize);
        fill(record.saveType, sizeof record.saveType);
    }
    return records;
}

void checkDecoded(const GbaHeaderInfo &info) {
    // A save size the worker would allocate must be one the cartridges have.
    const bool knownSave = info.ramSize == 0 || info.ramSize == 512 || info.ramSize == 8192 ||
                           info.ramSize == 32768 || info.ramSize == 65536 || info.ramSize == 131072;
    if (!knownSave || info.ramType < 0 || info.ramType > 2)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool withLogo = input.ConsumeBool();
    const bool builtinCode = input.ConsumeBool();
    const size_t imageSize = input.ConsumeIntegralInRange<size_t>(0, 0x400);
    std::vector<uint8_t> image = input.ConsumeBytes<uint8_t>(imageSize);
    const std::vector<GameRecord> records = recordsFrom(input);
    const GameDatabase own{records.data(), records.size()};
    const GameDatabase builtin = builtinGameDatabase();

    if (image.size() >= kGbaHeaderMinSize) {
        if (withLogo)
            std::copy(testcart::kGbaLogo.begin(), testcart::kGbaLogo.end(),
                      image.begin() + kLogoOffset);
        // A code the built-in table holds, so its records are decoded too.
        if (builtinCode && builtin.count > 0) {
            const GameRecord &pick = builtin.records[image[kGameCodeOffset] % builtin.count];
            const char *code = std::strchr(pick.serial, '-');
            if (code != nullptr && std::strlen(code) > 4)
                std::copy(code + 1, code + 5, image.begin() + kGameCodeOffset);
        }
        GbaHeaderInfo info;
        if (decodeGbaHeader(image.data(), info, builtin))
            checkDecoded(info);
        GbaHeaderInfo ownInfo;
        if (decodeGbaHeader(image.data(), ownInfo, own))
            checkDecoded(ownInfo);
    }

    const std::string code = input.ConsumeRandomLengthString(8);
    const long found =
        findGameRecord(own, QString::fromUtf8(code.data(), static_cast<int>(code.size())));
    if (found >= static_cast<long>(own.count) || (code.empty() && found != -1))
        __builtin_trap();

    const RomDumpCheck check =
        checkRomDump(image.data(), image.size(), true, builtinKnownGoodList(), own);
    if (check.lines.size() < 2)
        __builtin_trap();
    return 0;
}
