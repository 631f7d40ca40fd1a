// kavo-cli run as a user runs it: a separate process pointed at the board
// through KAVO_DRIVES, its exit status and both output streams kept, its
// backups in a temporary data folder.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/types.h>

namespace testsupport {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// Starts kavo-cli (or program) as a user would, pointed at the board through
// drives. dataHome: the data folder kavo-cli files its backups and write
// records in, where a test looks at them; by default a temporary one shared
// by the test program, never the user's. workingDirectory: where relative
// file names start; by default this process's own.
inline void startCliProcess(QProcess &process, const QString &program, const QStringList &arguments,
                            const std::string &drives, const QString &dataHome = QString(),
                            const QString &workingDirectory = QString()) {
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KAVO_DRIVES", QString::fromStdString(drives));
    static const QTemporaryDir temporaryDataHome;
    environment.insert("XDG_DATA_HOME", dataHome.isEmpty() ? temporaryDataHome.path() : dataHome);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
}

// Reads the process's stdout onto seen until it holds text, the process ends
// or timeoutMs pass; true when text was seen.
inline bool readUntil(QProcess &process, QByteArray &seen, const QString &text, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    const QByteArray wanted = text.toUtf8();
    process.setReadChannel(QProcess::StandardOutput);
    while (!seen.contains(wanted) && waited.elapsed() < timeoutMs) {
        if (process.state() == QProcess::NotRunning) {
            seen += process.readAllStandardOutput();
            break;
        }
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    return seen.contains(wanted);
}

// Stops the process with SIGSTOP and returns once every one of its threads
// has stopped: a thread inside a write or sync to the board is only stopped
// after the board has carried the command out, so whatever the board logs
// later is not the stopped process's. False when that did not happen within
// timeoutMs.
inline bool stopProcess(qint64 pid, int timeoutMs = 10000) {
    ::kill(static_cast<pid_t>(pid), SIGSTOP);
    QElapsedTimer waited;
    waited.start();
    const QString tasks = QString("/proc/%1/task").arg(pid);
    do {
        bool allStopped = true;
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            std::ifstream stat((tasks + "/" + task + "/stat").toStdString());
            std::string text((std::istreambuf_iterator<char>(stat)),
                             std::istreambuf_iterator<char>());
            // "pid (name) S ...": the state follows the last parenthesis.
            const size_t close = text.rfind(')');
            const char state =
                close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
            allStopped = allStopped && (state == 'T' || state == 't');
        }
        if (allStopped)
            return true;
        QThread::msleep(5);
    } while (waited.elapsed() < timeoutMs);
    return false;
}

inline CliResult runCliProcess(const QString &program, const QStringList &arguments,
                               const std::string &drives, const QString &dataHome = QString(),
                               const QString &workingDirectory = QString()) {
    QProcess process;
    startCliProcess(process, program, arguments, drives, dataHome, workingDirectory);
    CliResult result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = "kavo-cli did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Every line of wanted appears in lines, in this order, each matched at a
// line's start: the account a run gives, with other lines between.
inline bool showsInOrder(const QStringList &lines, const QStringList &wanted) {
    int at = 0;
    for (const QString &line : wanted) {
        while (at < lines.size() && !lines[at].startsWith(line))
            ++at;
        if (at == lines.size())
            return false;
        ++at;
    }
    return true;
}

inline std::string describe(const CliResult &result) {
    return "exit " + std::to_string(result.exitCode) + "\n--- stdout\n" + result.out.toStdString() +
           "--- stderr\n" + result.err.toStdString();
}

} // namespace testsupport
