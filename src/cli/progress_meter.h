// A one-line progress bar with rate and time left, for a terminal on stderr.
// Disabled, it prints nothing: piped output stays free of control codes.
#pragma once

#include <QElapsedTimer>
#include <cstdio>

class ProgressMeter {
public:
    ProgressMeter(std::FILE *out, bool enabled);

    // value of maximum bytes; a value below the last starts a new pass (a
    // verification reading back what was written), with its own rate.
    void update(int value, int maximum);
    // Takes the bar off the line so that a log line can be printed there.
    void clear();
    // Draws the last state again after a log line.
    void redraw();
    // Clears the bar for good; later updates start afresh.
    void finish();

private:
    void draw();

    std::FILE *out_;
    bool enabled_;
    bool shown_ = false;
    int value_ = 0;
    int maximum_ = 0;
    int passStartValue_ = 0;
    QElapsedTimer passClock_;
    QElapsedTimer drawClock_;
};
