#include "session/quoted_names.h"

#include <algorithm>

namespace {

bool isControl(QChar c) {
    const ushort code = c.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

} // namespace

QString oneLineText(const QString &text) {
    QString shown = text;
    for (QChar &c : shown) {
        if (isControl(c))
            c = QLatin1Char('?');
    }
    return shown;
}

QString withNamesOnOneLine(QString line, const QStringList &names) {
    QStringList unsafe;
    for (const QString &name : names) {
        if (std::any_of(name.begin(), name.end(), isControl))
            unsafe << name;
    }
    // The longest first: a name that holds another is replaced whole.
    std::sort(unsafe.begin(), unsafe.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : unsafe)
        line.replace(name, oneLineText(name));
    return line;
}
