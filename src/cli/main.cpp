// kavo-cli: the window's Info, Dump, Read RAM, Write RAM and FLASH commands
// without a window. The same report, preparation, worker and mapper scripts;
// the log goes to stdout as plain text, progress to a terminal on stderr.
#include "cli/check_files.h"
#include "cli/cli_options.h"
#include "cli/input_files.h"
#include "cli/log_text.h"
#include "cli/operation_commands.h"
#include "cli/picture_commands.h"
#include "cli/terminal_progress.h"
#include "session/board_hold.h"
#include "session/cartridge_name.h"
#include "session/commands.h"
#include "session/follow_info.h"
#include "session/gba_measure.h"
#include "session/info_report.h"
#include "session/option_tables.h"
#include "session/quoted_names.h"
#include "session/translation.h"
#include "session/unfinished_writes.h"
#include "worker/famicom_thread.h"
#include "worker/save_vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

enum ExitCode { ExitSuccess = 0, ExitFailure = 1, ExitUsage = 2 };

// The file names the user gave, which lines may quote.
QStringList namedFiles(const CliRequest &request) {
    QStringList names{request.fileName, request.secondFile};
    names += request.checkFiles;
    for (const std::optional<QString> &name : {request.knownGoodList, request.previewPng}) {
        if (name)
            names << *name;
    }
    return names;
}

// A line for the terminal: control characters in the user's file names
// shown as '?', then in the rest all but the line break and the tab.
QString terminalLine(const QString &text, const QStringList &names) {
    return terminalSafe(withNamesOnOneLine(text, names));
}

class Output {
public:
    Output(TerminalProgress &meter, QStringList names) : meter_(meter), names_(std::move(names)) {}

    // One log line as the window would show it.
    void line(const QString &text) {
        meter_.clear();
        std::fputs(terminalLine(plainLogText(text), names_).toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        meter_.redraw();
    }

private:
    TerminalProgress &meter_;
    QStringList names_;
};

volatile std::sig_atomic_t stopRequested = 0;

// The first SIGINT or SIGTERM asks the run to stop (not the window's Cancel,
// which acts in erase waits alone): a read ends between two transfers and
// leaves no file, a flash program between two banks, an erase wait at its
// next poll; a save write goes on to its end. The handler only records it
// and gives both signals back their default, so a second one ends the
// process at once.
void onStopSignal(int) {
    stopRequested = 1;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    static const char notice[] = "kavo-cli: stopping; interrupt again to stop at once\n";
    if (write(STDERR_FILENO, notice, sizeof notice - 1) < 0) {
        // Nothing to be done about it inside a signal handler.
    }
}

// The request reaches the worker by polling: a signal handler may not call
// into it.
void forwardStop(FamicomThread &worker, QObject *context) {
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, [&worker] {
        if (stopRequested != 0)
            worker.requestStop();
    });
    poll->start(50);
}

int usageError(const QString &message) {
    std::fprintf(stderr, "kavo-cli: %s\nRun 'kavo-cli --help' for usage.\n",
                 oneLineText(message).toLocal8Bit().constData());
    return ExitUsage;
}

// A file argument that cannot be read ends the command before anything is
// done with it, the board included.
bool inputUsable(const QString &path, qint64 largest, const QString &what) {
    const QString problem = inputFileProblem(path, largest, what);
    if (problem.isEmpty())
        return true;
    std::fprintf(stderr, "kavo-cli: %s: %s\n", terminalSafe(path).toLocal8Bit().constData(),
                 problem.toLocal8Bit().constData());
    return false;
}

// One line per backup: path, size in bytes, when it was taken, the
// cartridge's name and its identity (empty in older backups), separated by
// tabs so that a script can take them apart. Then the writes that never
// ended, whose backups the user may need now.
int listStoredBackups(const QString &name) {
    const QString folder = saveVaultFolder();
    const QString filed = name.isEmpty() ? QString() : backupName(name, QString());
    if (!name.isEmpty() && filed.isEmpty())
        return usageError(QStringLiteral("backups: '%1' cannot name a cartridge").arg(name));
    QVector<StoredBackup> backups = listBackups(folder);
    if (!name.isEmpty())
        backups.erase(std::remove_if(backups.begin(), backups.end(),
                                     [&name](const StoredBackup &backup) {
                                         return !backupMatches(backup, name);
                                     }),
                      backups.end());
    if (backups.isEmpty()) {
        const QString where = QDir::toNativeSeparators(folder);
        const QString text = filed.isEmpty()
                                 ? QStringLiteral("No backups in %1\n").arg(where)
                                 : QStringLiteral("No backups of %1 in %2\n").arg(filed, where);
        std::fputs(terminalSafe(text).toLocal8Bit().constData(), stdout);
    }
    for (const StoredBackup &backup : backups) {
        // One arg() for all: a path may itself hold "%2".
        const QString row =
            QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                .arg(QDir::toNativeSeparators(backup.path), QString::number(backup.size),
                     backup.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), backup.name,
                     backup.identity);
        std::fputs(terminalSafe(row).toLocal8Bit().constData(), stdout);
    }
    for (const QString &line : unfinishedWriteLines()) {
        std::fputs(terminalSafe(line).toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
    }
    return ExitSuccess;
}

// probe-save: Info, then the save probe that Info leaves out because it
// writes to the cartridge.
int runSaveProbe(Output &out) {
    const auto log = [&out](const QString &text) { out.line(text); };
    // Held from before the first command to after the byte is put back.
    BoardHold hold;
    bool refused = false;
    InfoFindings found = reportCartridgeInfo(log, {}, [&hold, &refused, &log] {
        refused = !holdFoundBoard(hold, log);
        return !refused;
    });
    if (refused)
        return ExitFailure;
    if (found.kind == InfoFindings::GbCartridge)
        std::fputs("kavo-cli: probe-save: measures the save of GBA cartridges; this is a GB/GBC "
                   "cartridge, whose header gives its RAM size\n",
                   stderr);
    if (found.kind != InfoFindings::GbaCartridge && found.kind != InfoFindings::GbaWithoutDetail)
        return ExitFailure;
    probeGbaSave(found.measured, log);
    out.line(QStringLiteral("<hr><br>"));
    // The warning line says what happened to the save; the exit status must
    // not tell a script that all went well.
    return found.measured.failed || found.measured.saveAtRisk ? ExitFailure : ExitSuccess;
}

// --list: the known-good rows the dumps are checked against, in place of
// the built-in list. False after the usage error was printed.
bool loadKnownGoodList(const CliRequest &request, KnownGoodFile &file, KnownGoodList &list) {
    list = builtinKnownGoodList();
    if (!request.knownGoodList)
        return true;
    const QString unusable = inputFileProblem(*request.knownGoodList, kLargestListFile,
                                              QStringLiteral("known-good list"));
    if (!unusable.isEmpty()) {
        usageError(QStringLiteral("--list: %1: %2").arg(*request.knownGoodList, unusable));
        return false;
    }
    std::string problem;
    if (!file.load(request.knownGoodList->toStdString(), problem)) {
        usageError(QStringLiteral("--list: ") + QString::fromStdString(problem));
        return false;
    }
    list = file.list();
    return true;
}

QString mainTabText(const char *text) {
    return QCoreApplication::translate("MainTab", text);
}

int runOperation(QCoreApplication &app, const CliRequest &request, const Command &command,
                 PanelChoices settings, Output &out, TerminalProgress &meter) {
    KnownGoodFile listFile;
    KnownGoodList knownGood;
    if (!loadKnownGoodList(request, listFile, knownGood))
        return ExitUsage;
    InfoFindings found;
    // Claimed for the whole run, before the first command is sent: by Info
    // here, or by the preparation.
    FamicomThread worker;
    // A GBA flash save, and many a GB flash chip, erases in well under a
    // second: one early one-byte read costs less than the full second.
    worker.firstErasePoll = std::chrono::milliseconds(100);
    worker.knownGood = &knownGood;
    worker.rereads = request.settle     ? Rereads::Settle
                     : request.readOnce ? Rereads::Once
                                        : Rereads::Confirm;
    BoardHold &hold = worker.boardHold;
    bool refused = false;
    const auto holdBoard = [&hold, &refused, &out] {
        refused = !holdFoundBoard(hold, [&out](const QString &text) { out.line(text); });
        return !refused;
    };
    if (request.autoDetect) {
        const auto log = [&out](const QString &text) { out.line(text); };
        found = reportCartridgeInfo(log, {}, holdBoard);
        if (refused)
            return ExitFailure;
        // A GBA cartridge the list does not know goes on with what reading
        // measured, or with what the user names where nothing was.
        GbaMeasurement &measured = found.measured;
        const bool unlisted = found.kind == InfoFindings::GbaWithoutDetail;
        if (found.kind != InfoFindings::GbCartridge && found.kind != InfoFindings::GbaCartridge &&
            !(unlisted && (measured.romSize != 0 || request.romSize))) {
            std::fputs("kavo-cli: --auto: Info did not identify the cartridge; name its options "
                       "instead\n",
                       stderr);
            return ExitFailure;
        }
        // The record was found by the game code alone: a ROM of another size
        // is another cartridge, and the record's save type is no better.
        if (found.kind == InfoFindings::GbaCartridge && measured.romSize != 0 &&
            measured.romSize != found.gba.romSize) {
            std::fprintf(stderr,
                         "kavo-cli: --auto: the game list gives %u bytes of ROM for game code "
                         "%s, the cartridge measures %u; name its options instead\n",
                         found.gba.romSize, found.gba.gameCode.toLocal8Bit().constData(),
                         measured.romSize);
            return ExitFailure;
        }
        const bool usesSave =
            request.command == CliCommand::ReadSave || request.command == CliCommand::WriteSave;
        const auto saveKnown = [&] {
            return (measured.ramType >= 0 || request.saveType) &&
                   (measured.ramSize != 0 || request.ramSize);
        };
        // Reading alone cannot tell SRAM from FLASH; the probe that can
        // writes to the cartridge, so it runs only when asked for.
        if (unlisted && usesSave && !saveKnown() && request.probeSave) {
            probeGbaSave(measured, log);
            if (measured.saveAtRisk) {
                std::fputs("kavo-cli: --auto: probing the save left the warning above; take the "
                           "cartridge out and put it back, then check the save\n",
                           stderr);
                return ExitFailure;
            }
        }
        if (unlisted && usesSave && !saveKnown()) {
            std::fputs(request.probeSave
                           ? "kavo-cli: --auto: the save type was not measured with certainty; "
                             "name it with --save-type and --ram-size\n"
                           : "kavo-cli: --auto: reading did not find the save type; name it "
                             "with --save-type and --ram-size, or add --probe-save to measure "
                             "it (writes one save byte and puts it back)\n",
                       stderr);
            return ExitFailure;
        }
        // A size the settings cannot hold would back up or overwrite only part
        // of the save; only the user can say what the cartridge has.
        if (found.kind == InfoFindings::GbCartridge && usesSave && !request.ramSize &&
            !found.gb.ramSizeProblem.isEmpty()) {
            std::fprintf(stderr,
                         "kavo-cli: --auto: the header's RAM size (%s) is not offered; name the "
                         "size with --ram-size\n",
                         found.gb.ramSizeProblem.toLocal8Bit().constData());
            return ExitFailure;
        }
        followInfoForRun(settings, found);
    }
    QString error;
    if (!applyOptions(request, settings, error))
        return usageError(error);

    int exitCode = ExitFailure;
    QObject::connect(&worker, &FamicomThread::log, &app,
                     [&out](const QString &text) { out.line(text); });
    QObject::connect(&worker, &FamicomThread::set_progress, &app,
                     [&meter](int ile, int max) { meter.update(ile, max); });
    QObject::connect(&worker, &FamicomThread::error, &app, [&](int err) {
        meter.finish();
        if (err == 1) {
            out.line(mainTabText(">Success!"));
            // The dump is complete and kept whatever the preview shows; a
            // picture asked for and not written still fails the command.
            if (request.previewPng &&
                !writeBootPreview(request.fileName, *request.previewPng,
                                  [&out](const QString &text) { out.line(text); }))
                err = 0;
        } else if (err == 0)
            out.line(mainTabText(">Operation failure."));
        out.line(QStringLiteral("<hr><br>"));
        exitCode = err == 1 ? ExitSuccess : ExitFailure;
        QCoreApplication::exit(exitCode);
    });

    // A new process knows no board: the preparation searches for it, unless
    // Info just found it.
    RunRequest run{
        command,          settings,
        request.fileName, request.autoDetect ? BoardSearch::FoundByInfo : BoardSearch::Now,
        &found,           request.clock};
    bool stoppedBeforeStart = false;
    const auto log = [&out](const QString &text) { out.line(text); };
    const bool started = prepareAndStartRun(worker, run, log, [&] {
        stoppedBeforeStart = stopRequested != 0;
        if (!stoppedBeforeStart)
            forwardStop(worker, &app);
        return !stoppedBeforeStart;
    });
    if (stoppedBeforeStart) {
        // Stopped before the worker began: nothing was read or written.
        const bool gba = settings.sysType == SysGba;
        out.line(mainTabText(command.row(gba).startText) + QStringLiteral("\n") + request.fileName);
        out.line(QCoreApplication::translate("QObject", "Stopped on request: nothing was read or "
                                                        "written."));
        out.line(mainTabText(">Operation failure."));
        out.line(QStringLiteral("<hr><br>"));
        return ExitFailure;
    }
    if (!started)
        return ExitFailure;
    app.exec();
    worker.wait();
    return exitCode;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The window's name: both front ends keep their data, the save backups
    // among them, in one folder.
    QCoreApplication::setApplicationName(QStringLiteral("kavo"));
    QTranslator translator;
    installTranslation(app, translator, QCoreApplication::applicationDirPath());

    CliRequest request;
    QString error;
    QStringList arguments = QCoreApplication::arguments();
    if (!parseCommandLine(arguments, request, error))
        return usageError(error);
    if (request.help) {
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return ExitSuccess;
    }
    if (request.version) {
        std::fputs("kavo-cli " KAVO_VERSION "\n", stdout);
        return ExitSuccess;
    }
    if (isFileCommand(request.command)) {
        if (request.hasBoardOptions())
            return usageError(QStringLiteral("%1 works on files and takes no board options")
                                  .arg(request.command == CliCommand::Preview
                                           ? QStringLiteral("preview")
                                           : QStringLiteral("camera-photos")));
        const QStringList names = namedFiles(request);
        const LineSink print = [&names](const QString &text) {
            std::fputs(terminalLine(text, names).toLocal8Bit().constData(), stdout);
            std::fputc('\n', stdout);
        };
        if (request.command == CliCommand::CameraPhotos) {
            if (!inputUsable(request.fileName, kAnySize, QStringLiteral("camera save")))
                return ExitFailure;
            return runCameraPhotos(request.fileName, request.secondFile, request.scale, print);
        }
        if (!inputUsable(request.fileName, kLargestRomFile, QStringLiteral("ROM image")))
            return ExitFailure;
        return writeBootPreview(request.fileName, request.secondFile, print) ? ExitSuccess
                                                                             : ExitFailure;
    }
    if (request.command == CliCommand::Info || request.command == CliCommand::ProbeSave) {
        if (request.hasBoardOptions())
            return usageError(QStringLiteral("%1 takes no options")
                                  .arg(request.command == CliCommand::Info
                                           ? QStringLiteral("info")
                                           : QStringLiteral("probe-save")));
    }

    TerminalProgress meter(stderr, isatty(fileno(stderr)) != 0);
    Output out(meter, namedFiles(request));
    if (request.command == CliCommand::Check) {
        KnownGoodFile listFile;
        KnownGoodList list;
        if (!loadKnownGoodList(request, listFile, list))
            return ExitUsage;
        const auto print = [&out](const QString &text) { out.line(text); };
        const bool known = checkDumpFiles(request.checkFiles, list, print);
        // The preview matters most for what no list knows (homebrew,
        // prototypes), so it runs whatever the check found; a picture asked
        // for and not written fails the command.
        const bool previewed = !request.previewPng || writeBootPreview(request.checkFiles.first(),
                                                                       *request.previewPng, print);
        return known && previewed ? ExitSuccess : ExitFailure;
    }
    if (request.command == CliCommand::Backups)
        return listStoredBackups(request.backupName);
    if (request.command == CliCommand::Info) {
        BoardHold hold;
        const auto log = [&out](const QString &text) { out.line(text); };
        for (const QString &line : unfinishedWriteLines())
            log(line);
        const InfoFindings found =
            reportCartridgeInfo(log, {}, [&hold, &log] { return holdFoundBoard(hold, log); });
        return found.kind == InfoFindings::Nothing ? ExitFailure : ExitSuccess;
    }
    if (request.command == CliCommand::ProbeSave) {
        // A stop request waits for the probed byte to be put back.
        std::signal(SIGINT, onStopSignal);
        std::signal(SIGTERM, onStopSignal);
        return runSaveProbe(out);
    }

    // Only a regular file is sent to a cartridge; a ROM no cartridge can
    // hold is refused before the board is touched.
    if (request.command == CliCommand::WriteSave &&
        !inputUsable(request.fileName, kAnySize, QStringLiteral("save")))
        return ExitFailure;
    if (request.command == CliCommand::Flash &&
        !inputUsable(request.fileName, kLargestRomFile, QStringLiteral("ROM image")))
        return ExitFailure;

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    PanelChoices settings;
    // Without --auto, or with the system named, every value can be checked
    // against its system before the board is touched; otherwise against both.
    if (request.autoDetect && !request.system) {
        if (!checkOptionValues(request, error))
            return usageError(error);
    } else {
        PanelChoices trial;
        if (request.autoDetect)
            trial.selectSysType(*request.system == QLatin1String("gba") ? SysGba : SysGb);
        CliRequest plain = request;
        plain.autoDetect = false;
        if (!applyOptions(plain, trial, error))
            return usageError(error);
    }
    const Command *command = operationCommand(request.command);
    if (command == nullptr)
        return usageError(QStringLiteral("this command runs no cartridge operation"));
    return runOperation(app, request, *command, settings, out, meter);
}
