// The program's real window, driven the way a user would: press Info, press
// Dump, answer the file dialog with OUT. It prints "finished" once the dump has
// reported its outcome and "preview" once the dump's boot preview is shown (or
// found to show nothing), then stays open, so a screenshot shows the result.
//
//   KAVO_DRIVES=E=<board mount> kavo-demo-window OUT [--translations DIR]
//
// --translations DIR loads the program's translation from DIR, chosen there
// as the program chooses one beside itself, with Qt's own texts to match. The
// program's folder is left alone: a file put there would switch the language
// of every later start of the real program too.
#include "app/tab_dialog.h"
#include "session/translation.h"
#include "ui/main_tab.h"
#include "ui/run_pictures.h"
#include "worker/famicom_thread.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kavo-demo-window OUT [--translations DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString translationDir;
    if (args.size() == 3 && args.at(1) == QLatin1String("--translations"))
        translationDir = args.at(2);
    else if (args.size() != 1)
        return usage();
    const QString out = args.at(0);
    QApplication::setStyle(QStringLiteral("fusion"));

    // Outlive the window, as in the program's own entry function.
    QTranslator translator;
    QTranslator qtTranslator;
    if (!translationDir.isEmpty()) {
        const QString chosen = installTranslation(app, translator, translationDir);
        if (chosen.isEmpty() || translator.isEmpty()) {
            std::fprintf(stderr, "kavo-demo-window: no translation loaded from %s\n",
                         qPrintable(translationDir));
            return 1;
        }
        if (installQtTranslation(app, qtTranslator, chosen).isEmpty())
            std::fprintf(stderr, "kavo-demo-window: Qt's own texts stay in English\n");
    }

    TabDialog window;
    // Tall enough that the Info report and the whole dump log stay in view;
    // the boot preview shows in its own window beside this one.
    window.resize(window.sizeHint().width(), 960);
    window.show();
    MainTab *tab = window.mainTab();
    tab->fileDialog = [out](bool, const QString &, const QString &, const QString &) {
        return out;
    };

    QObject::connect(tab->worker(), &FamicomThread::error, &window, [](int err) {
        std::printf("finished %s\n", err == 1 ? "ok" : "failed");
        std::fflush(stdout);
    });
    if (auto *pictures = tab->findChild<RunPictures *>()) {
        QObject::connect(pictures, &RunPictures::previewDone, &window, [] {
            std::printf("preview\n");
            std::fflush(stdout);
        });
    }
    // Let the window appear first, as a user would see it before pressing.
    QTimer::singleShot(300, &window, [tab] {
        tab->findChild<QPushButton *>(QStringLiteral("infoButton"))->click();
        tab->findChild<QPushButton *>(QStringLiteral("dumpButton"))->click();
    });
    return app.exec();
}
