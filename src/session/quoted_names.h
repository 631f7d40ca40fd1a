// File names and other one-line text from outside, quoted in the log: a name
// must not be able to start a line of its own (a file called "x\n>Success!"
// would otherwise print a success line of its own), in the window's log as
// on a terminal.
#pragma once

#include <QString>
#include <QStringList>

// text with every control character shown as '?', the line break and the
// tab among them.
QString oneLineText(const QString &text);

// line with every occurrence of each of names that holds a control
// character shown as oneLineText shows it; the line's own breaks stay.
QString withNamesOnOneLine(QString line, const QStringList &names);
