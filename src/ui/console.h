// The log view of the main and update tabs, the one way a line reaches it,
// and what both tabs show of a run: its progress and how it ended.
#pragma once

#include <QTextEdit>

class QProgressBar;
class QString;

// A plain text edit; what makes it the log view is setupLogView().
class Console : public QTextEdit {
public:
    explicit Console(QWidget *parent = nullptr) : QTextEdit(parent) {}
};

// Read-only, at least 400 pixels wide, blue-grey base (7092BE), Courier 9 pt.
void setupLogView(Console *view);

// Appends one paragraph (rich text is shown formatted) and scrolls the
// newest line into sight.
void appendLog(QTextEdit *view, const QString &text);

// done of total on a run's progress bar.
void showProgress(QProgressBar *bar, int done, int total);

// The end of a run as the worker reports it: the outcome line (success for
// err 1, failure for err 0, none for any other value; each tab passes its own
// translations), the rule that closes the run, and the bar back at empty.
void showRunEnd(Console *view, QProgressBar *bar, int err, const QString &success,
                const QString &failure);
