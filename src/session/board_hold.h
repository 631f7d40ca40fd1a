// One program on one board at a time. Two programs whose commands interleave
// on the board both read the other's answers and call the mix a success, so
// every Info and every run first claims the board for this program; a
// program that finds it claimed is told which process has it and stops
// before it sends anything.
#pragma once

#include "device/platform/platform.h"

#include <QString>
#include <functional>
#include <memory>

using BoardHold = std::shared_ptr<platform::DriveLock>;

// Claims the board the last discovery found, into hold. True when the board
// is this program's (or already was, through hold), and when no board is
// known or the one found has gone: nothing can be sent to it then, and the
// step that needs it says so. False, with the main tab's line naming the holder logged, when
// another program has the board or it cannot be claimed.
bool holdFoundBoard(BoardHold &hold, const std::function<void(const QString &)> &log);
