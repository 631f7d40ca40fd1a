// What the user is told of cartridge writes that never reported their end
// (worker/write_journal.h): by Info in both front ends, and by kavo-cli's
// backups listing.
#pragma once

#include <QStringList>

// One line per unfinished write, oldest first, in the main tab's words:
// which cartridge, when the write started, and how to put it right (the
// backup to write back, or the ROM file to write again). Empty when there
// is none.
QStringList unfinishedWriteLines();
