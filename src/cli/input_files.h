// What kavo-cli reads: only regular files, and none larger than what it can
// be. A device such as /dev/zero never ends, a FIFO blocks until someone
// writes to it, and a folder reads as nothing; each is named for what it is.
#pragma once

#include <QString>

// The largest file of each kind that kavo-cli reads whole.
inline constexpr qint64 kLargestRomFile = qint64{32} << 20;  // the largest GBA ROM
inline constexpr qint64 kLargestListFile = qint64{64} << 20; // many times the built-in list
inline constexpr qint64 kAnySize = -1;

// Why path cannot be read as an input: empty when it is a regular file of
// at most largest bytes (kAnySize: of any size). what names the kind
// of file in the reason ("ROM image").
QString inputFileProblem(const QString &path, qint64 largest, const QString &what);
