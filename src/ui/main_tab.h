// The "GB" page: settings panel, command buttons, log view, progress bar and
// the one operation worker that every command reuses.
#pragma once

#include "session/info_report.h"
#include "session/progress_meter.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Console;
class FamicomThread;
struct Command;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class Settings;

class MainTab : public QWidget {
    Q_OBJECT

public:
    explicit MainTab(QWidget *parent = nullptr);
    // Waits for a running worker: a thread object must never die under its run.
    ~MainTab() override;

    Settings *settings() const { return settingsPanel; }
    Console *console() const { return logView; }
    FamicomThread *worker() const { return thread.get(); }
    // The worker as the window around the tab sees it: a thread to wait for
    // before closing, and the stop request closing sends (Cancel is not
    // one: it acts in the erase waits alone).
    QThread *workerThread() const;
    void requestStop();
    // What closing the window now would leave on the cartridge, while a
    // write or an erase is under way; empty when the general answer says it.
    QString whatClosingLeaves() const;

    // How a command asks for its file: (save dialog?, caption, the folder
    // the dialog opens at, filter) to a name, empty when cancelled. Left
    // empty, the toolkit's dialogs are shown; tests answer here instead of a
    // window.
    std::function<QString(bool save, const QString &caption, const QString &startPath,
                          const QString &filter)>
        fileDialog;

    // The findings of the last Info (nothing before the first).
    const InfoFindings &lastInfo() const { return infoFound; }
    // The bar's text during a run, for tests.
    QString progressText() const;
    // The clock of the bar's times, in milliseconds; left empty, a monotonic
    // clock. Tests step it instead of waiting.
    std::function<qint64()> clockMs;

public slots:
    void push_info();
    // The four cartridge commands, each a row of session/commands.h run
    // through runCommand.
    void push_read_rom();
    void push_read_ram();
    void push_write_flash();
    void push_write_ram();
    void info(const QString &text);
    void setProgress(int ile, int max);
    void setEnabledButtons(bool stan);
    void print_error(int err);

private:
    // The boot preview of the last dump, dropped once another command starts.
    class RunPictures *pictures = nullptr;
    QString askFile(const Command &command, bool gba);
    // Asks for the file, then prepares and starts the worker through the
    // session's preparation (session/commands.h), as kavo-cli does.
    void runCommand(const Command &command);

    void showBusy();
    qint64 nowMs() const;

    InfoFindings infoFound;
    ProgressMeter meter;
    QElapsedTimer runClock;
    QTimer *busyTimer = nullptr;
    qint64 eraseStartMs = 0; // when the current erase wait began
    Settings *settingsPanel = nullptr;
    Console *logView = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *infoButton = nullptr;
    QPushButton *dumpButton = nullptr;
    QPushButton *flashButton = nullptr;
    QPushButton *readRamButton = nullptr;
    QPushButton *writeRamButton = nullptr;
    std::unique_ptr<FamicomThread> thread;
};
