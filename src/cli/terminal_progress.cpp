/*
 * Shows either a transfer bar or an erase message on one terminal line, overwritten in place. The
 * maximum passed to update() chooses between them: zero enters the erase state, which a one-second
 * timer keeps redrawing, and a positive one leaves it. Rate comes from the shared meter, fed with
 * times from a clock that runs until finish().
 */
#include "cli/terminal_progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kBarWidth = 30;
constexpr qint64 kRedrawMs = 100;

} // namespace

TerminalProgress::TerminalProgress(std::FILE *out, bool enabled, std::function<qint64()> clockMs)
    : out_(out), enabled_(enabled), clockMs_(std::move(clockMs)) {
    ownClock_.start();
    eraseTicker_.setInterval(1000);
    // QTimer fires only while the thread's event loop runs; without one, the erase time advances
    // only when update() or redraw() is called.
    QObject::connect(&eraseTicker_, &QTimer::timeout, [this] { drawErasing(); });
}

qint64 TerminalProgress::nowMs() {
    return clockMs_ ? clockMs_() : ownClock_.elapsed();
}

void TerminalProgress::update(int value, int maximum) {
    if (!enabled_ || maximum < 0)
        return;
    // The chip gives no sign of progress while it erases; a line that
    // stood still would read as hung.
    if (maximum == 0) {
        // Only the first zero maximum starts the count, so repeated ones keep the original start
        // time.
        if (!erasing_) {
            erasing_ = true;
            eraseStartMs_ = nowMs();
            eraseTicker_.start();
        }
        drawErasing();
        return;
    }
    if (erasing_) {
        erasing_ = false;
        eraseTicker_.stop();
    }
    // The run clock starts with the first real transfer, so an erase before it does not count
    // towards the rate.
    if (!runClock_.isValid()) {
        runClock_.start();
        meter_.start(0);
    }
    meter_.update(value, maximum, runClock_.elapsed());
    value_ = value;
    maximum_ = maximum;
    // Every transfer reports; a terminal needs only a few frames a second.
    if (shown_ && drawClock_.isValid() && drawClock_.elapsed() < kRedrawMs && value < maximum)
        return;
    draw();
}

void TerminalProgress::clear() {
    if (!shown_)
        return;
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    shown_ = false;
}

void TerminalProgress::redraw() {
    // Erasing is tested first because maximum_ may still hold the figures of a transfer that ran
    // before the erase.
    if (enabled_ && erasing_)
        drawErasing();
    else if (enabled_ && maximum_ > 0)
        draw();
}

void TerminalProgress::finish() {
    erasing_ = false;
    // A ticker left running would put the erase line back after the bar was cleared for good.
    eraseTicker_.stop();
    clear();
    value_ = 0;
    maximum_ = 0;
    runClock_.invalidate();
}

void TerminalProgress::draw() {
    const double fraction = std::clamp(static_cast<double>(value_) / maximum_, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kBarWidth);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = 0;

    std::fprintf(out_, "\r[%s] %3d%%", bar, static_cast<int>(fraction * 100));
    const double rate = meter_.rate();
    if (rate > 0) {
        // Rounded up, so the time does not reach zero while bytes remain: 1000 bytes at 400 per
        // second is 2.5, shown as 3 seconds.
        const auto left = static_cast<qint64>(std::ceil(std::max(maximum_ - value_, 0) / rate));
        std::fprintf(out_, "  %.1f KiB/s  %s left", rate / 1024,
                     ProgressMeter::clock(left).toLatin1().constData());
    }
    std::fputs("\033[K", out_);
    std::fflush(out_);
    shown_ = true;
    drawClock_.start();
}

// Leaves drawClock_ alone, so erase lines do not hold back the first bar that follows.
void TerminalProgress::drawErasing() {
    std::fprintf(out_, "\r%s\033[K",
                 ProgressMeter::erasing(nowMs() - eraseStartMs_).toLocal8Bit().constData());
    std::fflush(out_);
    shown_ = true;
}
