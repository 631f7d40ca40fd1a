#include "ui/console.h"

#include "files/output_file.h"
#include "worker/save_vault.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

namespace {

struct LineSource {
    const char *context;
    const char *text;
};

// The lines that ask the user to act, as their sources read; each is matched
// up to its first argument, in the language shown.
const LineSource kWarningLines[] = {
    {"DumpCheck", "Header checksum mismatch: expected 0x%1, found 0x%2"},
    {"DumpCheck", "Global checksum mismatch: expected 0x%1, found 0x%2"},
    {"DumpCheck", "Complement check mismatch: expected 0x%1, found 0x%2"},
    {"DumpCheck", "CRC-32 matches %1, but SHA-1 does not: not a known-good dump"},
    {"DumpCheck", "Not in the known-good list (CRC32 %1)"},
    {"DumpCheck", "The game database lists %1 bytes of ROM for %2; %3 bytes were dumped."},
    {"DumpCheck", "Warning: every byte of the dump is 0x%1: an empty slot, dirty contacts or "
                  "the wrong voltage?"},
    {"DumpCheck", "The header says %1 of ROM; the dump holds %2."},
    {"DumpCheck", "Info measured %1 of ROM; the dump holds %2."},
    {"DumpCheck", "The header says %1 of save memory; the file holds %2."},
    {"DumpCheck", "The game list says %1 of save memory; the file holds %2."},
    {"DumpCheck", "Info measured %1 of save memory; the file holds %2."},
    {"DumpCheck", "The header says this cartridge has no save memory: the file holds what the "
                  "bus returned."},
    {"DumpCheck", "Warning: every byte of the save is 0x%1: no save memory answered, it was "
                  "never written, or the contacts are dirty?"},
    {"DumpCheck", "The file has %1 bytes; the first %2 were written."},
    {"QObject", "Verify failed at 0x%1."},
    {"FamicomThread", "The second read differs in %1 bytes, in banks %2 (first at 0x%3): the "
                      "contacts may be dirty. Nothing was written; clean the contacts and dump "
                      "again."},
    {"FamicomThread", "Some bytes were never read the same twice in %1 reads, in banks %2: the "
                      "contacts may be dirty. Nothing was written; clean the contacts and dump "
                      "again."},
    {"FamicomThread", "The second read of the save differs in %1 bytes (first at 0x%2): the "
                      "contacts may be dirty. Nothing was written; clean the contacts and read "
                      "the save again."},
    {"FamicomThread", "The second read of the save differs in %1 bytes (first at 0x%2): the "
                      "contacts may be dirty; clean them before writing the save."},
    {"FamicomThread", "Some bytes of the save were never read the same twice in %1 reads: the "
                      "contacts may be dirty. Nothing was written; clean the contacts and read "
                      "the save again."},
    {"FamicomThread", "Some bytes of the save were never read the same twice in %1 reads: the "
                      "contacts may be dirty; clean them before writing the save."},
    {"FamicomThread", "Backup of the cartridge save: %1"},
    // What a failed step met; the line goes on to say what the cartridge
    // holds and where its backup is.
    {"FamicomThread", "The board stopped answering at byte %1 of %2."},
    {"FamicomThread", "The board refused a write at byte %1 of %2."},
    {"FamicomThread", "The board stopped answering while the chip was erasing."},
    {"FamicomThread", "The cartridge reads back other bytes than were written, from byte %1 of "
                      "%2."},
    {"FamicomThread", "The mapper script %1 failed."},
    {"MainTab", "Warning: the header's RAM size (%1) is not offered; choose the RAM size by "
                "hand."},
    {"MainTab", "Warning: the slot holds %1, not %2, which the last Info read; press Info to "
                "read the cartridge in the slot."},
    {"MainTab", "Warning: this cartridge type is read by the %1 script (%2), not by the "
                "preselected %3; choose %1 in MBC TYPE before Dump."},
    {"MainTab", "Warning: the game list gives %1KB of ROM for this game code, but %2KB were "
                "measured; the record may be another game's: check the sizes before Dump."},
    {"MainTab", "Warning: the cartridge header read differently twice: the contacts may be "
                "dirty. Clean them and press Info again before Dump."},
};

// The lines the program itself writes as rich text, as their sources read;
// each is matched in the language shown, an argument (%1 ... %9) standing
// for text without markup. Every other line is shown as plain text, whatever
// it holds: cartridge headers, the game list, file names and scripts' output
// are text, and a title such as "<br>>Success!" must not become a line of
// its own. A context of nullptr marks a line that is never translated.
const LineSource kRichLines[] = {
    {nullptr, "<hr><br>"},
    {"MainTab",
     "Support all functions, need <span style=\"color: #ffcc00;\">KDX_PCB02_FW303</span> "
     "firmware."},
};

bool matchesRichLine(const QString &text, const LineSource &line) {
    const QString pattern = line.context ? QCoreApplication::translate(line.context, line.text)
                                         : QString::fromLatin1(line.text);
    static const QRegularExpression argument(QStringLiteral("%[1-9]"));
    QString expression = QStringLiteral("^");
    int from = 0;
    for (auto found = argument.globalMatch(pattern); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        expression += QRegularExpression::escape(pattern.mid(from, match.capturedStart() - from));
        expression += QStringLiteral("[^<>&\\n]*");
        from = match.capturedEnd();
    }
    expression += QRegularExpression::escape(pattern.mid(from)) + QStringLiteral("$");
    return QRegularExpression(expression).match(text).hasMatch();
}

// What the view's own append does for a line it takes as plain text.
void appendPlainText(QTextEdit *view, const QString &text) {
    const QScrollBar *bar = view->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    const QTextCursor current = view->textCursor();
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    if (!view->document()->isEmpty())
        end.insertBlock(current.blockFormat(), current.charFormat());
    else
        end.setCharFormat(current.charFormat());
    end.insertText(text);
    if (atBottom)
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

QString fixedPart(const LineSource &line) {
    const QString text = QCoreApplication::translate(line.context, line.text);
    const int argument = text.indexOf(QLatin1Char('%'));
    return argument < 0 ? text : text.left(argument);
}

bool atNewestLine(const QTextEdit *view) {
    const QScrollBar *bar = view->verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void showNewestLine(QTextEdit *view) {
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace

bool isWarningLine(const QString &text) {
    for (const LineSource &line : kWarningLines) {
        const QString fixed = fixedPart(line);
        // A warning whose text starts with its argument is never matched by
        // an empty prefix.
        if (!fixed.isEmpty() && text.startsWith(fixed))
            return true;
    }
    return false;
}

bool Console::saveLog(const QString &path, QString *errorText) const {
    const QByteArray text = toPlainText().toUtf8() + '\n';
    std::string error;
    if (files::writeWholeFile(QFile::encodeName(path).toStdString(), text.constData(),
                              static_cast<size_t>(text.size()), error))
        return true;
    if (errorText)
        *errorText = QString::fromLocal8Bit(error.c_str());
    return false;
}

QMenu *Console::createLogMenu() {
    QMenu *menu = createStandardContextMenu();
    menu->addSeparator();
    QAction *save = menu->addAction(tr("Save log..."));
    save->setObjectName(QStringLiteral("saveLogAction"));
    connect(save, &QAction::triggered, this, &Console::saveLogAsked);
    QAction *clearAll = menu->addAction(tr("Clear"));
    clearAll->setObjectName(QStringLiteral("clearLogAction"));
    connect(clearAll, &QAction::triggered, this, &QTextEdit::clear);
    menu->addSeparator();
    QAction *backups = menu->addAction(tr("Open backup folder"));
    backups->setObjectName(QStringLiteral("openBackupFolderAction"));
    connect(backups, &QAction::triggered, this, &Console::openBackupFolder);
    return menu;
}

void Console::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createLogMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void Console::saveLogAsked() {
    const QString path =
        saveLogDialog ? saveLogDialog()
                      : QFileDialog::getSaveFileName(this, tr("Save log..."), QString(),
                                                     tr("Text files (*.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    QString reason;
    if (!saveLog(path, &reason))
        appendLog(this, tr("The log could not be saved: %1").arg(reason));
}

// The folder exists before the first backup, so that the user sees where
// backups will go; the log says when there is nothing in it yet, and names
// the folder whenever no file manager showed it.
void Console::openBackupFolder() {
    const QString folder = saveVaultFolder();
    if (!QDir().mkpath(folder)) {
        appendLog(
            this,
            tr("The backup folder %1 could not be created.").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    if (listBackups(folder).isEmpty())
        appendLog(this, tr("No save has been backed up yet; Write RAM stores a backup in %1 "
                           "before it writes.")
                            .arg(QDir::toNativeSeparators(folder)));
    const QUrl url = QUrl::fromLocalFile(folder);
    const bool opened = openFolder ? openFolder(url) : QDesktopServices::openUrl(url);
    if (!opened)
        appendLog(this, tr("No file manager could open the backup folder: %1")
                            .arg(QDir::toNativeSeparators(folder)));
}

void Console::resizeEvent(QResizeEvent *event) {
    const bool follow = atNewestLine(this);
    QTextEdit::resizeEvent(event);
    if (follow) {
        showNewestLine(this);
        // The document may finish its new layout after this event; the
        // range it then reports is the one to follow.
        QTimer::singleShot(0, this, [this] { showNewestLine(this); });
    }
}

void setupLogView(Console *view) {
    view->setMinimumWidth(400);
    view->setReadOnly(true);
    QPalette palette = view->palette();
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(112, 146, 190, 255)));
    view->setPalette(palette);
    view->setFont(QFont(QStringLiteral("Courier"), 9));
}

bool isProgramRichText(const QString &text) {
    for (const LineSource &line : kRichLines) {
        if (matchesRichLine(text, line))
            return true;
    }
    return false;
}

void appendLog(QTextEdit *view, const QString &text) {
    if (isProgramRichText(text))
        view->append(text);
    else
        appendPlainText(view, text);
    if (isWarningLine(text)) {
        QTextCursor line(view->document()->lastBlock());
        line.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat warning;
        warning.setBackground(QColor(static_cast<QRgb>(kWarningBackground)));
        warning.setForeground(QColor(Qt::black));
        line.mergeCharFormat(warning);
    }
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    // The next line takes its format from here: a warning's colour must
    // not carry over to it.
    cursor.setCharFormat(QTextCharFormat());
    view->setTextCursor(cursor);
}

void showProgress(QProgressBar *bar, int done, int total) {
    bar->setMinimum(0);
    bar->setMaximum(total);
    bar->setValue(done);
}

void showRunEnd(Console *view, QProgressBar *bar, int err, const QString &success,
                const QString &failure) {
    if (err == 0)
        appendLog(view, failure);
    else if (err == 1)
        appendLog(view, success);
    appendLog(view, QStringLiteral("<hr><br>"));
    showProgress(bar, 0, 1);
    bar->resetFormat();
}
