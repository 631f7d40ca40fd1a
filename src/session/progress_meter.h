// What the progress bar says during a run: bytes done of total, the rate and
// the time left, from the run's own progress reports. The rate is smoothed
// so that one slow or quick block does not make the estimate jump.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

class ProgressMeter {
    Q_DECLARE_TR_FUNCTIONS(ProgressMeter)

public:
    // A new run begins at elapsedMs (the caller's clock).
    void start(qint64 elapsedMs);
    // One progress report; returns the bar's text. A count below the last
    // one starts a new pass (a read-back after a write): the rate carries
    // over, its baseline does not.
    QString update(qint64 done, qint64 total, qint64 elapsedMs);
    // The text while no bytes move, an erase wait: that the chip is
    // erasing and for how long, so that a long wait reads as alive.
    static QString erasing(qint64 waitedMs);

    // Bytes per second, 0 until a first interval has been measured.
    double rate() const { return bytesPerSecond; }

    // "37% — 3.0 of 8.0 MiB, 412 KiB/s, 0:12 left"; without the rate and
    // time when bytesPerSecond is 0.
    static QString text(qint64 done, qint64 total, double bytesPerSecond);
    // m:ss, or h:mm:ss from an hour on.
    static QString clock(qint64 seconds);

private:
    qint64 lastDone = 0;
    qint64 lastMs = 0;
    double bytesPerSecond = 0;
};
