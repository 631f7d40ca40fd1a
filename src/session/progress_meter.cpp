#include "session/progress_meter.h"

#include <algorithm>
#include <cmath>

namespace {

// Shorter intervals measure the board's block rhythm, not its speed.
constexpr qint64 kShortestIntervalMs = 250;
// Weight of the newest interval in the smoothed rate.
constexpr double kSmoothing = 0.3;
constexpr qint64 kMiB = 1024 * 1024;

} // namespace

void ProgressMeter::start(qint64 elapsedMs) {
    lastMs = elapsedMs;
    lastDone = 0;
    bytesPerSecond = 0;
}

QString ProgressMeter::update(qint64 done, qint64 total, qint64 elapsedMs) {
    if (done < lastDone) {
        lastDone = done;
        lastMs = elapsedMs;
    } else if (elapsedMs - lastMs >= kShortestIntervalMs) {
        const double measured =
            static_cast<double>(done - lastDone) * 1000.0 / static_cast<double>(elapsedMs - lastMs);
        bytesPerSecond = bytesPerSecond == 0
                             ? measured
                             : kSmoothing * measured + (1 - kSmoothing) * bytesPerSecond;
        lastDone = done;
        lastMs = elapsedMs;
    }
    return text(done, total, bytesPerSecond);
}

QString ProgressMeter::erasing(qint64 waitedMs) {
    return tr("Erasing flash chip… %1").arg(clock(std::max<qint64>(waitedMs, 0) / 1000));
}

QString ProgressMeter::text(qint64 done, qint64 total, double bytesPerSecond) {
    if (total <= 0)
        return {};
    done = qBound<qint64>(0, done, total);
    const int percent = static_cast<int>(done * 100 / total);
    QString line;
    if (total >= kMiB) {
        line = tr("%1% — %2 of %3 MiB")
                   .arg(percent)
                   .arg(static_cast<double>(done) / kMiB, 0, 'f', 1)
                   .arg(static_cast<double>(total) / kMiB, 0, 'f', 1);
    } else {
        line = tr("%1% — %2 of %3 KiB").arg(percent).arg(done / 1024).arg((total + 1023) / 1024);
    }
    if (bytesPerSecond <= 0)
        return line;
    const auto left =
        static_cast<qint64>(std::ceil(static_cast<double>(total - done) / bytesPerSecond));
    return line + tr(", %1 KiB/s, %2 left")
                      .arg(static_cast<qint64>(std::lround(bytesPerSecond / 1024)))
                      .arg(clock(left));
}

QString ProgressMeter::clock(qint64 seconds) {
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}
