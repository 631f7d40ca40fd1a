/*
 * Draws a transfer's progress as one terminal line that is overwritten in place. Each update
 * stores the position and then draws, unless the last frame is under kRedrawMs old; the first
 * frame and a completed pass skip that wait. Rate and time left are averaged over the current
 * pass, from its starting value and clock.
 */
#include "cli/progress_meter.h"

#include <algorithm>

namespace {

constexpr int kBarWidth = 30;
constexpr qint64 kRedrawMs = 100;

} // namespace

ProgressMeter::ProgressMeter(std::FILE *out, bool enabled) : out_(out), enabled_(enabled) {}

void ProgressMeter::update(int value, int maximum) {
    if (!enabled_ || maximum <= 0)
        return;
    // A pass may start above zero: its first value becomes the baseline, so bytes moved earlier do
    // not inflate the rate.
    if (!passClock_.isValid() || value < value_) {
        passClock_.start();
        passStartValue_ = value;
    }
    value_ = value;
    maximum_ = maximum;
    // Every transfer reports; a terminal needs only a few frames a second.
    if (shown_ && drawClock_.isValid() && drawClock_.elapsed() < kRedrawMs && value < maximum)
        return;
    draw();
}

void ProgressMeter::clear() {
    if (!shown_)
        return;
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    shown_ = false;
}

void ProgressMeter::redraw() {
    if (enabled_ && maximum_ > 0)
        draw();
}

void ProgressMeter::finish() {
    clear();
    value_ = 0;
    maximum_ = 0;
    // With the clock invalid, the next update starts a new pass whatever its value.
    passClock_.invalidate();
}

void ProgressMeter::draw() {
    const double fraction = std::clamp(static_cast<double>(value_) / maximum_, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kBarWidth);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = 0;

    const double seconds = passClock_.isValid() ? passClock_.nsecsElapsed() / 1e9 : 0.0;
    const double moved = static_cast<double>(value_ - passStartValue_);
    std::fprintf(out_, "\r[%s] %3d%%", bar, static_cast<int>(fraction * 100));
    // Very short samples give wild rates, so the figures wait 0.2 seconds. Example: 65536 bytes in
    // 2 seconds shows 32.0 KiB/s, and 2097152 bytes remaining shows 1:04 left.
    if (seconds > 0.2 && moved > 0) {
        const double rate = moved / seconds;
        const long left = static_cast<long>((maximum_ - value_) / rate + 0.5);
        std::fprintf(out_, "  %.1f KiB/s  %ld:%02ld left", rate / 1024, left / 60, left % 60);
    }
    std::fputs("\033[K", out_);
    std::fflush(out_);
    shown_ = true;
    drawClock_.start();
}
