// One cartridge operation, run from start to end on a thread of its own.
#pragma once

#include "cart/declared_sizes.h"
#include "script/operation.h"
#include "worker/image_rereads.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

namespace platform {
class DriveLock;
}
struct KnownGoodList;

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
    // What tells it apart from other cartridges of that name (save_vault.h);
    // empty when the header could not be read.
    QString cartridgeIdentity;
    // What the preparation (session/commands.h, prepareAndStartRun)
    // established before start(), so that the run does not ask the board
    // again. The run takes it and leaves it empty: it holds for one run.
    struct Prepared {
        // The preparation searched for the board itself and entered this
        // operation's bus mode after the search; the run goes on from there.
        // The window's preparation uses the board the last discovery found,
        // and its run searches again.
        bool boardFound = false;
        // A GB flash write: the chip's size from its answer to the query, 0
        // when it gave none (its width is flash16Bit).
        qint64 flashChipBytes = 0;
    };
    Prepared prepared;
    // What the cartridge in the slot says of its ROM and save sizes, found by
    // the preparation; the run's file is held against it once written.
    DeclaredSizes declaredSizes;
    // The front end's claim on the board for this run (session/board_hold.h),
    // let go as soon as the run is done with the board.
    std::shared_ptr<platform::DriveLock> boardHold;
    // A GB save read or write that moves the cartridge's clock too, as a
    // trailer after the RAM image in the file (kavo-cli's --clock). Left
    // false, a save file is the raw RAM image and the clock is not touched.
    bool saveClock = false;
    // Set by the run: the cartridge of a saveClock run keeps a clock.
    bool clockKept = false;
    // How often a read of the cartridge is read: a ROM dump the known-good
    // list does not confirm, and every save read, a second time unless a
    // front end says otherwise.
    Rereads rereads = Rereads::Confirm;
    // The list a ROM dump is checked against; the built-in one when null.
    const KnownGoodList *knownGood = nullptr;
    // The backup a save write took of the save it replaces; empty until the
    // run stored one.
    QString backupPath;

    // Where a run stands, for a front end asking from its own thread (the
    // window's closing question): the run's own fields belong to its thread.
    struct RunState {
        // The cartridge's first write (or erase) has begun.
        bool writing = false;
        // An erase wait: no bytes move until the chip reads erased.
        bool erasing = false;
        QString backupPath;
    };
    RunState runState() const;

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

    // Taken whenever the run reports, which it does at each step that
    // changes what it stands at.
    void publishState(bool erasing);

    mutable QMutex stateLock_;
    RunState state_;
    // The last step sent (the worker thread's own).
    int shownTotal_ = -1;
    int shownPercent_ = -1;
};
