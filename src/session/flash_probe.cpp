#include "session/flash_probe.h"

#include "device/cart_queries.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>

namespace {

// The chip enters its query mode on 0x98 written to 0x55 in its own
// addressing: 0xAA on the bus for a chip in 16-bit layout, whose answer
// then sits on the even bytes ("QRY" from 0x20, the size code at 0x4E), and
// 0x55 for a byte-wide chip ("QRY" from 0x10, the size at 0x27).
constexpr uint32_t kAnswerLength = 128;
// Sizes from 1 KiB to 2 GiB.
constexpr unsigned kSmallestCode = 10;
constexpr unsigned kLargestCode = 31;

struct Layout {
    uint32_t queryAddress;
    uint32_t stride;
};

constexpr Layout kWide{0xAA, 2};
constexpr Layout kByteWide{0x55, 1};

// The size in bytes, 0 when the chip gave no answer in this layout and -1
// when it answered with a size code outside what a chip can be.
qint64 ask(const Layout &layout) {
    uint8_t answer[kAnswerLength] = {};
    // A read that delivers nothing counts as no answer.
    const bool read = queryGbFlashChip(layout.queryAddress, answer, kAnswerLength) ==
                      static_cast<int>(kAnswerLength);
    const uint32_t s = layout.stride;
    if (!read || answer[0x10 * s] != 'Q' || answer[0x11 * s] != 'R' || answer[0x12 * s] != 'Y')
        return 0;
    const unsigned code = answer[0x27 * s];
    return code >= kSmallestCode && code <= kLargestCode ? qint64{1} << code : -1;
}

} // namespace

FlashChipAnswer queryGbFlashChip(const std::function<void(const QString &)> &log) {
    FlashChipAnswer chip;
    const qint64 wide = ask(kWide);
    if (wide == 0) {
        log(QCoreApplication::translate("MainTab", "Flash chip is 8bit width"));
        // Asked again in its own layout, for the size alone: a file larger
        // than the chip would be programmed over its own start.
        chip.bytes = std::max<qint64>(ask(kByteWide), 0);
        return chip;
    }
    chip.flash16Bit = 1;
    log(QCoreApplication::translate("MainTab", "Flash chip is 16bit width"));
    // A size code no chip has is not shown, and the write goes by the file.
    if (wide > 0) {
        chip.bytes = wide;
        log(QCoreApplication::translate("MainTab", "Flash chip size is :") +
            QString::number(wide / 1024) + QCoreApplication::translate("MainTab", "KB"));
    }
    return chip;
}
