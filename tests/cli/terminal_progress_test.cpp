// kavo-cli's progress line on a terminal: an erase wait, when no bytes move,
// reads "Erasing flash chip… m:ss" as the window's bar does, and counts on
// by itself; bytes moving again bring the bar back.
#include "cli/terminal_progress.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

// What the meter wrote, after its last carriage return: the line the
// terminal shows.
class Captured {
public:
    Captured() : file_(open_memstream(&text_, &size_)) {}
    ~Captured() {
        std::fclose(file_);
        std::free(text_);
    }
    Captured(const Captured &) = delete;
    Captured &operator=(const Captured &) = delete;

    std::FILE *file() const { return file_; }
    QString shown() const {
        std::fflush(file_);
        const QString all = QString::fromUtf8(text_, static_cast<int>(size_));
        return all.mid(all.lastIndexOf(QLatin1Char('\r')) + 1).remove(QStringLiteral("\033[K"));
    }
    size_t size() const {
        std::fflush(file_);
        return size_;
    }

private:
    char *text_ = nullptr;
    size_t size_ = 0;
    std::FILE *file_;
};

QCoreApplication &app() {
    static int argc = 1;
    static char name[] = "terminal_progress_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

TEST(TerminalProgress, AnEraseWaitShowsItsTimeLikeTheWindow) {
    app();
    qint64 now = 0;
    Captured out;
    TerminalProgress meter(out.file(), true, [&now] { return now; });

    meter.update(0, 0);
    EXPECT_EQ(out.shown(), QStringLiteral("Erasing flash chip… 0:00"));
    // Further reports of the same wait keep its start.
    now = 999;
    meter.update(0, 0);
    EXPECT_EQ(out.shown(), QStringLiteral("Erasing flash chip… 0:00"));
    // A log line takes the line off and puts it back, at the time then.
    now = 65000;
    meter.clear();
    meter.redraw();
    EXPECT_EQ(out.shown(), QStringLiteral("Erasing flash chip… 1:05"));

    // Bytes moving again: the bar, not the erase text.
    meter.update(512, 1024);
    EXPECT_TRUE(out.shown().startsWith(QStringLiteral("[###############---------------]  50%")))
        << out.shown().toStdString();
    meter.redraw();
    EXPECT_FALSE(out.shown().contains(QStringLiteral("Erasing")));
}

// Nothing reports during the wait: the line counts on by itself.
TEST(TerminalProgress, AnEraseWaitCountsOnWithoutReports) {
    app();
    qint64 now = 0;
    Captured out;
    TerminalProgress meter(out.file(), true, [&now] { return now; });
    meter.update(0, 0);
    now = 5000;
    const QDeadlineTimer deadline(10000);
    while (out.shown() != QStringLiteral("Erasing flash chip… 0:05") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(out.shown(), QStringLiteral("Erasing flash chip… 0:05"));
}

// Output that is not a terminal gets no control codes, an erase wait's none
// either.
TEST(TerminalProgress, DisabledWritesNothing) {
    app();
    Captured out;
    TerminalProgress meter(out.file(), false);
    meter.update(0, 0);
    meter.update(10, 100);
    meter.redraw();
    EXPECT_EQ(out.size(), 0u);
}

} // namespace
