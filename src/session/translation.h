// Which translation the program uses: a file beside the program decides,
// Chinese before Japanese; neither the locale nor the working directory
// takes part.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// The translation file to load from programDir, or an empty string.
QString chooseTranslation(const QString &programDir);

// Loads the chosen file into translator and installs it. Existence alone
// decides: a file that does not load still wins over the other one, and the
// installed translator then translates nothing. Returns the chosen path.
QString installTranslation(QCoreApplication &app, QTranslator &translator,
                           const QString &programDir);

// Qt's own translation (file dialogs, Yes/No buttons) for the language of
// the program's file chosen above, from Qt's translation folder; nothing
// for an empty choice. Returns the path loaded, or an empty string when Qt
// has no such file (its texts then stay English).
QString installQtTranslation(QCoreApplication &app, QTranslator &translator,
                             const QString &programTranslation);
