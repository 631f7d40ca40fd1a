// The log view of the main and update tabs, and the one way a line reaches it.
#pragma once

#include <QTextEdit>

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
