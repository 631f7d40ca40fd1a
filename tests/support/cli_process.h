// kavo-cli run as a user runs it: a separate process pointed at the board
// through KAVO_DRIVES, its exit status and both output streams kept, its
// backups in a temporary data folder.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace testsupport {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// dataHome: the data folder kavo-cli files its backups in, where a test
// looks at them; by default a temporary one shared by the test program.
// workingDirectory: where relative file names start; by default this
// process's own.
inline CliResult runCliProcess(const QString &program, const QStringList &arguments,
                               const std::string &drives, const QString &dataHome = QString(),
                               const QString &workingDirectory = QString()) {
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KAVO_DRIVES", QString::fromStdString(drives));
    // A save write files a backup in the user's data folder first: never the
    // real one in a test.
    static const QTemporaryDir temporaryDataHome;
    environment.insert("XDG_DATA_HOME", dataHome.isEmpty() ? temporaryDataHome.path() : dataHome);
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
