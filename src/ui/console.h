// The log view of the main and update tabs, the one way a line reaches it,
// and what both tabs show of a run: its progress and how it ended.
#pragma once

#include <QTextEdit>
#include <functional>

class QMenu;
class QProgressBar;
class QString;
class QUrl;

// A text edit with a context menu to save or clear the log and to open the
// folder of save backups, that keeps the
// newest line in sight across a resize when it was in sight before; what
// makes it the log view is setupLogView().
class Console : public QTextEdit {
    Q_OBJECT

public:
    explicit Console(QWidget *parent = nullptr) : QTextEdit(parent) {}

    // The log as plain text into path; false (and errorText set to the
    // system's reason) when it cannot be written.
    bool saveLog(const QString &path, QString *errorText = nullptr) const;
    // The standard menu with "Save log...", "Clear" and "Open backup
    // folder" added; the caller owns it.
    QMenu *createLogMenu();

    // How "Save log..." asks for its file; left empty, the toolkit's dialog
    // is shown. Tests answer here instead of a window.
    std::function<QString()> saveLogDialog;
    // How "Open backup folder" shows the folder; left empty, the system's
    // file manager. Tests answer here instead of starting one.
    std::function<bool(const QUrl &)> openFolder;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveLogAsked();
    void openBackupFolder();
};

// True for a line that reports something the user should act on: a checksum
// that does not match, a dump that is not known good or reads blank, a save
// backed up, a read-back that differs. Compared in the language shown.
bool isWarningLine(const QString &text);

// Warning lines are black on this colour: far from the log's blue-grey, and
// black on it reads at a contrast above 10:1.
inline constexpr unsigned kWarningBackground = 0xFFD54F;

// Read-only, at least 400 pixels wide, blue-grey base (7092BE), Courier 9 pt.
void setupLogView(Console *view);

// True for a line the program itself writes as rich text (the rule under a
// run, the banner's coloured firmware name), compared in the language shown.
bool isProgramRichText(const QString &text);

// Appends one paragraph (the program's own rich-text lines shown formatted,
// every other line as plain text, whatever markup it holds; a warning line
// on the warning colour) and scrolls the newest line into sight.
void appendLog(QTextEdit *view, const QString &text);

// done of total on a run's progress bar.
void showProgress(QProgressBar *bar, int done, int total);

// The end of a run as the worker reports it: the outcome line (success for
// err 1, failure for err 0, none for any other value; each tab passes its own
// translations), the rule that closes the run, and the bar back at empty.
void showRunEnd(Console *view, QProgressBar *bar, int err, const QString &success,
                const QString &failure);
