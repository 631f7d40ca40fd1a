// kavo-cli run as a user runs it: a separate process pointed at the board
// through KAVO_DRIVES, its exit status and both output streams kept.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace testsupport {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

inline CliResult runCliProcess(const QString &program, const QStringList &arguments,
                               const std::string &drives) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KAVO_DRIVES", QString::fromStdString(drives));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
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

inline std::string describe(const CliResult &result) {
    return "exit " + std::to_string(result.exitCode) + "\n--- stdout\n" + result.out.toStdString() +
           "--- stderr\n" + result.err.toStdString();
}

} // namespace testsupport
