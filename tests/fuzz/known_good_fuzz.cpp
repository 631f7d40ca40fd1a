// The known-good list: a list file of any content read as kavo-cli reads one
// named on its command line, and look-ups of any size, CRC-32 and SHA-1 in
// it and in the built-in list (starting from one of its entries, so that
// hits happen).
#include "cart/known_good.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Key {
    bool gba;
    uint32_t romSize;
    uint32_t crc32;
    uint8_t sha1[20];
};

Key keyFrom(FuzzedDataProvider &input, const KnownGoodList &list) {
    Key key{};
    key.gba = input.ConsumeBool();
    key.romSize = input.ConsumeIntegral<uint32_t>();
    key.crc32 = input.ConsumeIntegral<uint32_t>();
    const std::vector<uint8_t> sha1 = input.ConsumeBytes<uint8_t>(20);
    std::copy(sha1.begin(), sha1.end(), key.sha1);
    if (list.count > 0 && input.ConsumeBool()) {
        // One listed entry with some of its fields kept.
        const KnownGoodDump &pick = list.dumps[input.ConsumeIntegral<uint32_t>() % list.count];
        const uint8_t keep = input.ConsumeIntegral<uint8_t>();
        if (keep & 1)
            key.romSize = pick.romSize;
        if (keep & 2)
            key.crc32 = pick.crc32;
        if (keep & 4)
            std::memcpy(key.sha1, pick.sha1, sizeof key.sha1);
        if (keep & 8)
            key.gba = pick.system == KnownGoodSystem::Gba;
    }
    return key;
}

void lookUp(const KnownGoodList &list, const Key &key) {
    const KnownGoodMatch match = findKnownGoodDump(list, key.gba, key.romSize, key.crc32, key.sha1);
    if (match.dump == nullptr) {
        if (match.sha1Matches)
            __builtin_trap();
        return;
    }
    if (match.dump < list.dumps || match.dump >= list.dumps + list.count)
        __builtin_trap();
    if (match.dump->romSize != key.romSize || match.dump->crc32 != key.crc32 ||
        (match.dump->system == KnownGoodSystem::Gba) != key.gba)
        __builtin_trap();
    if (match.sha1Matches != (std::memcmp(match.dump->sha1, key.sha1, 20) == 0))
        __builtin_trap();
}

std::string listPath() {
    const char *tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/kavo-fuzz-known-good-" +
           std::to_string(::getpid()) + ".tsv";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    static const std::string path = listPath();

    // The file first: the header line is put in when asked, so that rows are read.
    std::string text = input.ConsumeRandomLengthString(4096);
    if (input.ConsumeBool())
        text = "system\tcode\tsize\tcrc32\tsha1\ttitle\n" + text;
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    KnownGoodFile own;
    std::string error;
    const bool loaded = own.load(path, error);
    std::remove(path.c_str());
    if (loaded != error.empty())
        __builtin_trap();
    const KnownGoodList ownList = own.list();
    lookUp(ownList, keyFrom(input, ownList));

    const KnownGoodList builtin = builtinKnownGoodList();
    lookUp(builtin, keyFrom(input, builtin));
    return 0;
}
