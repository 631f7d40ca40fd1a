#include "app/tab_dialog.h"
#include "session/translation.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("fusion"));
    // Outlives the event loop; destroyed after the window, before the app.
    QTranslator translator;
    installTranslation(app, translator, QCoreApplication::applicationDirPath());
    TabDialog dialog(nullptr);
    dialog.show();
    return app.exec();
}
