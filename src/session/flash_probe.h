// The CFI query a GB/GBC flash write starts with: asks the chip on the GB bus
// how wide it is and how big. Asked once per write, by the preparation; the
// answer travels to the worker (flash16Bit, and the size the run checks the
// file against).
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

struct FlashChipAnswer {
    // The worker's flash16Bit: 1 when the chip answered in 16-bit layout.
    int flash16Bit = 0;
    // The chip's size in bytes; 0 when it gave none.
    qint64 bytes = 0;
};

// Needs the board in GB mode. Logs "Flash chip is 8bit width" or the 16-bit
// lines (translated in the main tab's context).
FlashChipAnswer queryGbFlashChip(const std::function<void(const QString &)> &log);
