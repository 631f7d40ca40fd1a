#include "session/translation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QString chooseTranslation(const QString &programDir) {
    const QString chinese = programDir + QStringLiteral("/kavo_chs.qm");
    if (QFileInfo::exists(chinese))
        return chinese;
    const QString japanese = programDir + QStringLiteral("/kavo_jpn.qm");
    if (QFileInfo::exists(japanese))
        return japanese;
    return QString();
}

QString installTranslation(QCoreApplication &app, QTranslator &translator,
                           const QString &programDir) {
    const QString file = chooseTranslation(programDir);
    if (file.isEmpty())
        return file;
    // A failed load leaves the translator empty; it is installed all the same.
    (void)translator.load(file);
    app.installTranslator(&translator);
    return file;
}

QString installQtTranslation(QCoreApplication &app, QTranslator &translator,
                             const QString &programTranslation) {
    const QString name = QFileInfo(programTranslation).fileName();
    QString qtName;
    if (name == QLatin1String("kavo_chs.qm"))
        qtName = QStringLiteral("qtbase_zh_CN.qm");
    else if (name == QLatin1String("kavo_jpn.qm"))
        qtName = QStringLiteral("qtbase_ja.qm");
    if (qtName.isEmpty())
        return {};
    const QString path =
        QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + qtName;
    if (!translator.load(path))
        return {};
    app.installTranslator(&translator);
    return path;
}
