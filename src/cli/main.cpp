// kavo-cli: the window's Info, Dump, Read RAM, Write RAM and FLASH commands
// without a window. The same report, preparation, worker and mapper scripts;
// the log goes to stdout as plain text, progress to a terminal on stderr.
#include "cli/check_files.h"
#include "cli/cli_options.h"
#include "cli/log_text.h"
#include "cli/picture_commands.h"
#include "cli/progress_meter.h"
#include "device/device_link.h"
#include "session/cartridge_name.h"
#include "session/commands.h"
#include "session/flash_probe.h"
#include "session/follow_info.h"
#include "session/info_report.h"
#include "session/option_tables.h"
#include "session/translation.h"
#include "worker/famicom_thread.h"
#include "worker/save_vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

enum ExitCode { ExitSuccess = 0, ExitFailure = 1, ExitUsage = 2 };

// The window's command behind each of kavo-cli's.
const Command &commandFor(CliCommand command) {
    switch (command) {
    case CliCommand::DumpRom:
        return kReadRom;
    case CliCommand::ReadSave:
        return kReadRam;
    case CliCommand::WriteSave:
        return kWriteRam;
    case CliCommand::Flash:
    case CliCommand::Info:
    case CliCommand::Check:
    case CliCommand::CameraPhotos:
    case CliCommand::Preview:
    case CliCommand::Backups:
        break;
    }
    return kWriteFlash;
}

class Output {
public:
    explicit Output(ProgressMeter &meter) : meter_(meter) {}

    // One log line as the window would show it.
    void line(const QString &text) {
        meter_.clear();
        std::fputs(terminalSafe(plainLogText(text)).toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        meter_.redraw();
    }

private:
    ProgressMeter &meter_;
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
                 message.toLocal8Bit().constData());
    return ExitUsage;
}

// One line per backup: path, size in bytes, and when it was taken, separated
// by tabs so that a script can take them apart.
int listStoredBackups(const QString &name) {
    const QString folder = saveVaultFolder();
    const QString filed = name.isEmpty() ? QString() : backupName(name, QString());
    if (!name.isEmpty() && filed.isEmpty())
        return usageError(QStringLiteral("backups: '%1' cannot name a cartridge").arg(name));
    const QVector<StoredBackup> backups = listBackups(folder, filed);
    if (backups.isEmpty()) {
        const QString where = QDir::toNativeSeparators(folder);
        const QString text = filed.isEmpty()
                                 ? QStringLiteral("No backups in %1\n").arg(where)
                                 : QStringLiteral("No backups of %1 in %2\n").arg(filed, where);
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return ExitSuccess;
    }
    for (const StoredBackup &backup : backups) {
        const QString row = QStringLiteral("%1\t%2\t%3\n")
                                .arg(QDir::toNativeSeparators(backup.path))
                                .arg(backup.size)
                                .arg(backup.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        std::fputs(row.toLocal8Bit().constData(), stdout);
    }
    return ExitSuccess;
}

QString mainTabText(const char *text) {
    return QCoreApplication::translate("MainTab", text);
}

// The window's preparation step, with one difference: a new process knows no
// board yet, so the bus mode is entered only when the board was found. If it
// was not, the worker's own search reports it.
bool prepareOperation(FamicomThread &worker, const PanelChoices &settings, const QString &fileName,
                      bool boardFound, Output &out) {
    const bool gba = settings.sysType == SysGba;
    const QString scriptPath =
        mapperScriptPath(gba, QString::fromLatin1(MapperTable[settings.mbcType].script));
    if (!enterModeAndFindScript(gba, boardFound, scriptPath,
                                [&out](const QString &text) { out.line(text); }))
        return false;
    copyChoicesInto(worker, settings, fileName, scriptPath);
    return true;
}

int runOperation(QCoreApplication &app, const CliRequest &request, PanelChoices settings,
                 Output &out, ProgressMeter &meter) {
    bool boardFound = false;
    InfoFindings found;
    if (request.autoDetect) {
        found = reportCartridgeInfo([&out](const QString &text) { out.line(text); });
        // A GBA cartridge the list does not know goes on with what was
        // measured, or with what the user names where nothing was.
        const GbaMeasurement &measured = found.measured;
        const bool unlisted = found.kind == InfoFindings::GbaWithoutDetail;
        if (found.kind != InfoFindings::GbCartridge && found.kind != InfoFindings::GbaCartridge &&
            !(unlisted && (measured.romSize != 0 || request.romSize))) {
            std::fputs("kavo-cli: --auto: Info did not identify the cartridge; name its options "
                       "instead\n",
                       stderr);
            return ExitFailure;
        }
        // A size the settings cannot hold would back up or overwrite only part
        // of the save; only the user can say what the cartridge has.
        const bool usesSave =
            request.command == CliCommand::ReadSave || request.command == CliCommand::WriteSave;
        if (usesSave && measured.saveAtRisk) {
            std::fputs("kavo-cli: --auto: measuring the save left the warning above; take the "
                       "cartridge out and put it back, then check the save\n",
                       stderr);
            return ExitFailure;
        }
        if (unlisted && usesSave &&
            !((measured.ramType >= 0 || request.saveType) &&
              (measured.ramSize != 0 || request.ramSize))) {
            std::fputs("kavo-cli: --auto: the save type was not measured with certainty; name it "
                       "with --save-type and --ram-size\n",
                       stderr);
            return ExitFailure;
        }
        if (found.kind == InfoFindings::GbCartridge && usesSave && !request.ramSize &&
            !found.gb.ramSizeProblem.isEmpty()) {
            std::fprintf(stderr,
                         "kavo-cli: --auto: the header's RAM size (%s) is not offered; name the "
                         "size with --ram-size\n",
                         found.gb.ramSizeProblem.toLocal8Bit().constData());
            return ExitFailure;
        }
        followInfoFindings(settings, found);
        boardFound = true;
    } else {
        boardFound = findDevice(0) != 0;
    }
    QString error;
    if (!applyOptions(request, settings, error))
        return usageError(error);

    FamicomThread worker;
    if (!prepareOperation(worker, settings, request.fileName, boardFound, out))
        return ExitFailure;
    const bool gba = settings.sysType == SysGba;
    const Command &texts = commandFor(request.command);
    worker.operation = gba ? texts.gbaCode : texts.gbCode;
    if (texts.probesGbFlashChip && !gba && boardFound)
        worker.flash16Bit = probeGbFlashChip([&out](const QString &text) { out.line(text); });
    if (texts.backsUpSave && boardFound)
        worker.cartridgeName = cartridgeNameForBackup(gba, request.autoDetect ? &found : nullptr);
    // The board was found and its bus mode entered just now, for this
    // operation: the worker need not do either again.
    worker.boardReady = boardFound;

    int exitCode = ExitFailure;
    QObject::connect(&worker, &FamicomThread::log, &app,
                     [&out](const QString &text) { out.line(text); });
    QObject::connect(&worker, &FamicomThread::set_progress, &app,
                     [&meter](int ile, int max) { meter.update(ile, max); });
    QObject::connect(&worker, &FamicomThread::error, &app, [&](int err) {
        meter.finish();
        if (err == 1) {
            out.line(mainTabText(">Success!"));
            // The dump is complete and kept whatever the preview shows.
            if (request.previewPng)
                writeBootPreview(request.fileName, *request.previewPng,
                                 [&out](const QString &text) { out.line(text); });
        } else if (err == 0)
            out.line(mainTabText(">Operation failure."));
        out.line(QStringLiteral("<hr><br>"));
        exitCode = err == 1 ? ExitSuccess : ExitFailure;
        QCoreApplication::exit(exitCode);
    });

    if (stopRequested != 0) {
        // Stopped before the worker began: nothing was read or written.
        out.line(mainTabText(texts.startText) + QStringLiteral("\n") + request.fileName);
        out.line(QCoreApplication::translate("QObject", "Stopped on request: nothing was read or "
                                                        "written."));
        out.line(mainTabText(">Operation failure."));
        out.line(QStringLiteral("<hr><br>"));
        return ExitFailure;
    }
    forwardStop(worker, &app);
    worker.start(QThread::NormalPriority);
    // The worker's lines arrive queued, so this one still shows first.
    out.line(mainTabText(texts.startText) + QStringLiteral("\n") + request.fileName);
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
        if (request.system || request.mbc || request.romSize || request.ramSize ||
            request.saveType || request.autoDetect || request.verify || request.noVerify)
            return usageError(QStringLiteral("%1 works on files and takes no board options")
                                  .arg(request.command == CliCommand::Preview
                                           ? QStringLiteral("preview")
                                           : QStringLiteral("camera-photos")));
        const LineSink print = [](const QString &text) {
            std::fputs(text.toLocal8Bit().constData(), stdout);
            std::fputc('\n', stdout);
        };
        if (request.command == CliCommand::CameraPhotos)
            return runCameraPhotos(request.fileName, request.secondFile, request.scale, print);
        return writeBootPreview(request.fileName, request.secondFile, print) ? ExitSuccess
                                                                             : ExitFailure;
    }
    if (request.command == CliCommand::Info) {
        if (request.system || request.mbc || request.romSize || request.ramSize ||
            request.saveType || request.autoDetect || request.verify || request.noVerify)
            return usageError(QStringLiteral("info takes no options"));
    }

    ProgressMeter meter(stderr, isatty(fileno(stderr)) != 0);
    Output out(meter);
    if (request.command == CliCommand::Check) {
        KnownGoodFile listFile;
        KnownGoodList list = builtinKnownGoodList();
        if (request.knownGoodList) {
            std::string problem;
            if (!listFile.load(request.knownGoodList->toStdString(), problem))
                return usageError(QStringLiteral("--list: ") + QString::fromStdString(problem));
            list = listFile.list();
        }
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
        const InfoFindings found =
            reportCartridgeInfo([&out](const QString &text) { out.line(text); });
        // The warning line says what happened to the save; the exit status
        // must not tell a script that all went well.
        return found.kind == InfoFindings::Nothing || found.measured.saveAtRisk ? ExitFailure
                                                                                : ExitSuccess;
    }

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
    return runOperation(app, request, settings, out, meter);
}
