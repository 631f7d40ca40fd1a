#include "cli/log_text.h"

#include <QRegularExpression>

QString plainLogText(const QString &line) {
    if (line == QLatin1String("<hr><br>"))
        return QString(40, QLatin1Char('-'));
    QString text = line;
    static const QRegularExpression spanTag(QStringLiteral("</?span(\\s[^>]*)?>"),
                                            QRegularExpression::CaseInsensitiveOption);
    text.remove(spanTag);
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
