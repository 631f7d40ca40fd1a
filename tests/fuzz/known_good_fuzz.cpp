// The known-good look-up: any code, size and CRC against the built-in list
// (starting from one of its entries, so hits happen) and against a list made
// from the input.
#include "known_good.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const KnownGoodList builtin = builtinKnownGoodList();

    std::string code = input.ConsumeRandomLengthString(8);
    uint32_t romSize = input.ConsumeIntegral<uint32_t>();
    uint32_t crc = input.ConsumeIntegral<uint32_t>();
    if (builtin.count > 0 && input.ConsumeBool()) {
        // An entry of the list with some of its fields kept.
        const KnownGoodDump &pick = builtin.dumps[input.ConsumeIntegral<uint32_t>() % builtin.count];
        const uint8_t keep = input.ConsumeIntegral<uint8_t>();
        if (keep & 1)
            code = pick.code;
        if (keep & 2)
            romSize = pick.romSize;
        if (keep & 4)
            crc = pick.crc32;
    }

    const KnownGoodDump *hit = findKnownGoodDump(builtin, code.c_str(), romSize, crc);
    if (hit != nullptr && (hit->crc32 != crc || hit->romSize != romSize ||
                           std::strcmp(hit->code, code.c_str()) != 0 || hit->title == nullptr))
        __builtin_trap();

    std::vector<std::string> titles;
    std::vector<KnownGoodDump> own(input.ConsumeIntegralInRange<size_t>(0, 8));
    titles.reserve(own.size());
    for (KnownGoodDump &dump : own) {
        const std::string ownCode = input.ConsumeBytesAsString(4);
        std::memset(dump.code, 0, sizeof dump.code);
        std::memcpy(dump.code, ownCode.data(), ownCode.size());
        dump.crc32 = input.ConsumeIntegral<uint32_t>();
        dump.romSize = input.ConsumeIntegral<uint32_t>();
        titles.push_back(input.ConsumeRandomLengthString(32));
        dump.title = titles.back().c_str();
    }
    const KnownGoodList list{own.data(), own.size()};
    const KnownGoodDump *ownHit = findKnownGoodDump(list, code.c_str(), romSize, crc);
    if (ownHit != nullptr && (ownHit < own.data() || ownHit >= own.data() + own.size()))
        __builtin_trap();
    return 0;
}
