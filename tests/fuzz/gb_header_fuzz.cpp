// The GB/GBC header decoder and the dump checks on any image. The boot logo
// is put in place when the first byte asks for it, so the fuzzer reaches the
// fields behind the logo check instead of spending its time guessing 48 bytes.
#include "cart/dump_check.h"
#include "cart/gb_header.h"
#include "cart_builder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
constexpr size_t kLogoOffset = 0x104;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const bool withLogo = (data[0] & 1) != 0;
    std::vector<uint8_t> image(data + 1, data + size);

    if (image.size() >= kGbHeaderMinSize) {
        if (withLogo)
            std::copy(testcart::kGbLogo.begin(), testcart::kGbLogo.end(),
                      image.begin() + kLogoOffset);
        GbHeaderInfo info;
        decodeGbHeader(image.data(), info);
    }
    // The checks take any size; an image shorter than the header gets hashes only.
    const RomDumpCheck check = checkRomDump(image.data(), image.size(), false,
                                            builtinKnownGoodList(), builtinGameDatabase());
    if (check.lines.size() < 2)
        __builtin_trap();
    return 0;
}
