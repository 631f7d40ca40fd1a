// One cartridge operation, run from start to end on a thread of its own.
#pragma once

#include "script/operation.h"

#include <QString>
#include <QThread>
#include <atomic>

// The thread is the operation's context: the front ends fill its fields
// before start(), and its report turns the script's lines and progress
// into the signals they listen to.
class FamicomThread : public QThread, public OperationContext, private OperationReport {
    Q_OBJECT

public:
    explicit FamicomThread(QObject *parent = nullptr);

    // The window's Cancel: read by the erase waits once a second, and by
    // nothing else; written from the UI thread.
    std::atomic<int> cancelFlag{0};
    // A front end's request to end the run early, apart from Cancel:
    // kavo-cli's first SIGINT or SIGTERM, the window being closed. Reads
    // stop between two transfers, a flash program between two banks, an
    // erase wait at its next poll; a save write goes on to its end.
    std::atomic<int> stopFlag{0};
    QString fileName;
    // What the header calls the cartridge; a save write's backup is filed
    // under it (under the system's name when empty).
    QString cartridgeName;
    // Set by a front end that found the board and entered this operation's
    // bus mode right before start(): the run then skips both. Cleared by
    // the run, so it holds for one run only.
    bool boardReady = false;
    // Whether the chosen mapper is one whose cartridges may keep a clock
    // (MBC3). Only then does a GB save read or write ask the cartridge's
    // header whether it has one: a round trip every other mapper is spared.
    bool mapperKeepsClock = false;
    // The backup a save write took of the save it replaces; empty until the
    // run stored one.
    QString backupPath;

signals:
    void log(QString text);
    void set_progress(int ile, int max);
    void error(int err);

public slots:
    void canceled();
    void requestStop();

protected:
    void run() override;

private:
    void logLine(const QString &text) override;
    void progress(int done, int total) override;

    // The last step sent (the worker thread's own).
    int shownTotal_ = -1;
    int shownPercent_ = -1;
};
