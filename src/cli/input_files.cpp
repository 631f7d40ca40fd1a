/*
 * Judges a path by its metadata alone, without opening it, so a FIFO cannot block the check; the
 * first test that matches supplies the reason.
 */
#include "cli/input_files.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

QString inputFileProblem(const QString &path, qint64 largest, const QString &what) {
    struct stat st {};
    // stat follows symbolic links, so a link is judged by its target, and a dangling one gives "no
    // such file".
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("no such file")
                               : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("a device, not a regular file");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a named pipe (FIFO), not a regular file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket, not a regular file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
    // Without the kAnySize test, its -1 would refuse even an empty file. The limit itself passes:
    // with 32 MiB, 33554432 bytes are accepted and 33554433 refused.
    if (largest != kAnySize && st.st_size > largest)
        return QStringLiteral("%1 bytes, larger than any %2 (at most %3 MiB)")
            .arg(static_cast<qint64>(st.st_size))
            .arg(what)
            .arg(largest >> 20);
    return {};
}
