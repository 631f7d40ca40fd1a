// kavo-cli check: the checks a ROM dump gets, run on images already on disk.
#pragma once

#include "cart/known_good.h"

#include <QString>
#include <QStringList>
#include <functional>

// One block of lines per file through line; true when every file is a
// known-good dump. An unreadable file gets its reason and counts as not.
bool checkDumpFiles(const QStringList &files, const KnownGoodList &knownGood,
                    const std::function<void(const QString &)> &line);
