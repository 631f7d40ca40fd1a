// The CFI query a GB/GBC flash write starts with: asks the chip on the GB bus
// whether it answers in 16-bit layout and how big it is.
#pragma once

#include <QString>
#include <functional>

// Needs the board in GB mode. Logs "Flash chip is 8bit width" or the 16-bit
// lines (translated in the main tab's context) and returns the value for the
// worker's flash16Bit: 1 for a 16-bit answer, else 0.
int probeGbFlashChip(const std::function<void(const QString &)> &log);
