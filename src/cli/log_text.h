// The worker's log lines as a terminal shows them: the rich-text fragments
// the window's log view renders become plain text.
#pragma once

#include <QString>
#include <QStringList>

// "<hr><br>" becomes a rule of dashes, colour spans lose their tags, "\r\n"
// becomes a line break; a trailing line break is dropped, since every line
// is printed with one of its own. The result may span several lines.
QString plainLogText(const QString &line);

// text with every control character but the line break and tab replaced by
// '?': what reaches the terminal must not be able to drive it.
QString terminalSafe(const QString &text);

// text with every control character shown as '?', the line break and the
// tab among them: for text that is one line by nature and comes from
// outside (a file name, a quoted row of a list, a usage message quoting an
// argument), which must not be able to start a line of its own.
QString oneLineSafe(const QString &text);

// line with every occurrence of each of names that holds a control
// character shown as oneLineSafe shows it: the user's file names, quoted in
// the worker's lines, keep to their line.
QString withNamesShown(QString line, const QStringList &names);
