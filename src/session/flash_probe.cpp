#include "session/flash_probe.h"

#include "device/cart_queries.h"

#include <QCoreApplication>
#include <cstdint>

namespace {

// A chip in 16-bit layout takes the query at 0xAA and answers "QRY" on the
// even bytes from 0x20; its device size (a power of two in bytes) is at 0x4E.
constexpr uint32_t kCfiQueryAddress = 0x00AA;
constexpr uint32_t kProbeLength = 128;
constexpr uint32_t kSizeCodeOffset = 0x4E;

} // namespace

int probeGbFlashChip(const std::function<void(const QString &)> &log) {
    uint8_t answer[kProbeLength] = {};
    // A read that delivers nothing counts as no answer (8-bit width).
    const bool answered =
        queryGbFlashChip(kCfiQueryAddress, answer, kProbeLength) == static_cast<int>(kProbeLength);

    if (!answered || answer[0x20] != 'Q' || answer[0x22] != 'R' || answer[0x24] != 'Y') {
        log(QCoreApplication::translate("MainTab", "Flash chip is 8bit width"));
        return 0;
    }
    log(QCoreApplication::translate("MainTab", "Flash chip is 16bit width"));
    // Codes 20-27 are the chips these cartridges carry (1-128 MiB); any other
    // code is shown as 2^code bytes while that is a whole number of KiB that
    // fits in 32 bits, and not at all otherwise.
    const unsigned code = answer[kSizeCodeOffset];
    if (code >= 10 && code <= 31) {
        const uint32_t kib = (uint32_t{1} << code) / 1024;
        log(QCoreApplication::translate("MainTab", "Flash chip size is :") + QString::number(kib) +
            QCoreApplication::translate("MainTab", "KB"));
    }
    return 1;
}
