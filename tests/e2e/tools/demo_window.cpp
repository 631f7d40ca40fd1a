// The program's real window, driven the way a user would: press Info, press
// Dump, answer the file dialog with OUT. It prints "finished" once the dump has
// reported its outcome and then stays open, so a screenshot shows the result.
//
//   KAVO_DRIVES=E=<board mount> kavo-demo-window OUT.gb
#include "app/tab_dialog.h"
#include "ui/main_tab.h"
#include "worker/famicom_thread.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavo-demo-window OUT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QApplication::setStyle(QStringLiteral("fusion"));
    TabDialog window;
    // Tall enough that the Info report and the whole dump log stay in view.
    window.resize(window.sizeHint().width(), 820);
    window.show();
    MainTab *tab = window.mainTab();
    tab->fileDialog = [out](bool, const QString &, const QString &) { return out; };

    QObject::connect(tab->worker(), &FamicomThread::error, &window, [](int err) {
        std::printf("finished %s\n", err == 1 ? "ok" : "failed");
        std::fflush(stdout);
    });
    // Let the window appear first, as a user would see it before pressing.
    QTimer::singleShot(300, &window, [tab] {
        tab->findChild<QPushButton *>(QStringLiteral("infoButton"))->click();
        tab->findChild<QPushButton *>(QStringLiteral("dumpButton"))->click();
    });
    return app.exec();
}
