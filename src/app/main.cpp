#include "app/tab_dialog.h"
#include "session/translation.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // Fixed, whatever the executable is called: kavo-cli uses the same name,
    // so both keep their data, the save backups among them, in one folder.
    QCoreApplication::setApplicationName(QStringLiteral("kavo"));
    QApplication::setStyle(QStringLiteral("fusion"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/kavo-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // Outlives the event loop; destroyed after the window, before the app.
    QTranslator translator;
    QTranslator qtTranslator;
    const QString chosen =
        installTranslation(app, translator, QCoreApplication::applicationDirPath());
    installQtTranslation(app, qtTranslator, chosen);
    TabDialog dialog(nullptr);
    dialog.show();
    return app.exec();
}
