// A one-line progress bar with rate and time left, for a terminal on stderr.
// Disabled, it prints nothing: piped output stays free of control codes.
#pragma once

#include "session/progress_meter.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <functional>

class TerminalProgress {
public:
    // clockMs: the times shown, in milliseconds; left empty, a monotonic
    // clock. Tests step it instead of waiting.
    TerminalProgress(std::FILE *out, bool enabled, std::function<qint64()> clockMs = {});

    // value of maximum bytes; a value below the last starts a new pass (a
    // verification reading back what was written). A maximum of 0 is an
    // erase wait, when no bytes move: the line says so and for how long,
    // counted on once a second until the next update.
    void update(int value, int maximum);
    // Takes the bar off the line so that a log line can be printed there.
    void clear();
    // Draws the last state again after a log line.
    void redraw();
    // Clears the bar for good; later updates start afresh.
    void finish();

private:
    void draw();
    void drawErasing();
    qint64 nowMs();

    std::FILE *out_;
    bool enabled_;
    bool shown_ = false;
    int value_ = 0;
    int maximum_ = 0;
    // The rate and time left as the window's bar measures them.
    ProgressMeter meter_;
    QElapsedTimer runClock_;
    QElapsedTimer drawClock_;
    std::function<qint64()> clockMs_;
    QElapsedTimer ownClock_;
    bool erasing_ = false;
    qint64 eraseStartMs_ = 0;
    QTimer eraseTicker_;
};
