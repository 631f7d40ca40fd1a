#include "cli/log_text.h"

namespace {

// Where the span tag starting at line[at] ends (one past its '>'): "<span>",
// "</span>", or either with attributes after white space; -1 for anything
// else. Scanned by hand: a regular expression here loaded the expression
// library's pages into every run for a tag the log hardly ever holds.
int spanTagEnd(const QString &line, int at) {
    static const QLatin1String kName("span");
    int name = at + 1;
    if (name < line.size() && line[name] == QLatin1Char('/'))
        ++name;
    if (line.midRef(name, kName.size()).compare(kName, Qt::CaseInsensitive) != 0)
        return -1;
    const int after = name + kName.size();
    if (after < line.size() && line[after] == QLatin1Char('>'))
        return after + 1;
    if (after < line.size() && line[after].isSpace()) {
        const int close = line.indexOf(QLatin1Char('>'), after);
        return close < 0 ? -1 : close + 1;
    }
    return -1;
}

QString withoutSpanTags(const QString &line) {
    QString text;
    text.reserve(line.size());
    int from = 0;
    for (int at = line.indexOf(QLatin1Char('<')); at >= 0;
         at = line.indexOf(QLatin1Char('<'), at + 1)) {
        const int end = spanTagEnd(line, at);
        if (end < 0)
            continue;
        text += line.midRef(from, at - from);
        from = end;
        at = end - 1;
    }
    text += line.midRef(from);
    return text;
}

} // namespace

QString plainLogText(const QString &line) {
    if (line == QLatin1String("<hr><br>"))
        return QString(40, QLatin1Char('-'));
    QString text = withoutSpanTags(line);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString terminalSafe(const QString &text) {
    QString safe = text;
    for (QChar &c : safe) {
        const ushort code = c.unicode();
        if ((code < 0x20 && code != '\n' && code != '\t') || (code >= 0x7F && code <= 0x9F))
            c = QLatin1Char('?');
    }
    return safe;
}
