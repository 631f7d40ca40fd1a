// The worker's log lines as a terminal shows them: the rich-text fragments
// the window's log view renders become plain text.
#pragma once

#include <QString>

// "<hr><br>" becomes a rule of dashes, colour spans lose their tags, "\r\n"
// becomes a line break; a trailing line break is dropped, since every line
// is printed with one of its own. The result may span several lines.
QString plainLogText(const QString &line);

// text with every control character but the line break and tab replaced by
// '?': what reaches the terminal must not be able to drive it.
QString terminalSafe(const QString &text);
