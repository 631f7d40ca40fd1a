#include "session/unfinished_writes.h"

#include "worker/write_journal.h"

#include <QCoreApplication>
#include <QDir>

QStringList unfinishedWriteLines() {
    QStringList lines;
    for (const RecordedWrite &write : unfinishedWrites()) {
        const QString cartridge = write.identity.isEmpty()
                                      ? write.title
                                      : QStringLiteral("%1 [%2]").arg(write.title, write.identity);
        const QString started = write.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (write.rom)
            lines << QCoreApplication::translate(
                         "MainTab", "Unfinished write: the ROM write to %1 started %2 never "
                                    "ended; the cartridge may hold part of it. Write %3 to it "
                                    "again.")
                         .arg(cartridge, started, QDir::toNativeSeparators(write.file));
        else
            lines << QCoreApplication::translate(
                         "MainTab", "Unfinished write: the save write to %1 started %2 never "
                                    "ended; the cartridge may hold part of it. Its save from "
                                    "before is in %3: write that file to the cartridge to "
                                    "restore it.")
                         .arg(cartridge, started, QDir::toNativeSeparators(write.backup));
    }
    return lines;
}
