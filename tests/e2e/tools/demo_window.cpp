// The program's real window, driven the way a user would: press Info, then
// the command (Dump by default), answer the file dialog with FILE. It prints
// "finished" once the command has reported its outcome ("finished refused"
// when it stopped before its run started) and "preview" once a
// dump's boot preview is shown (or found to show nothing), then stays open,
// so a screenshot shows the result.
//
//   KAVO_DRIVES=E=<board mount> kavo-demo-window FILE [--translations DIR]
//       [--command dump|read-ram|write-ram] [--rom-size BYTES] [--swap]
//
// --translations DIR loads the program's translation from DIR, chosen there
// as the program chooses one beside itself, with Qt's own texts to match. The
// program's folder is left alone: a file put there would switch the language
// of every later start of the real program too.
// --rom-size BYTES chooses that ROM size on the panel after Info, as a user
// who changed it by hand.
// --swap prints "info done" after Info and waits for a line on its standard
// input before it presses the command: the cartridge is changed meanwhile.
#include "app/tab_dialog.h"
#include "session/option_tables.h"
#include "session/translation.h"
#include "ui/main_tab.h"
#include "ui/run_pictures.h"
#include "ui/settings.h"
#include "worker/famicom_thread.h"

#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <unistd.h>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kavo-demo-window FILE [--translations DIR] [--command "
                         "dump|read-ram|write-ram] [--rom-size BYTES] [--swap]\n");
    return 2;
}

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.at(0).startsWith(QLatin1String("--")))
        return usage();
    const QString file = args.at(0);
    QString translationDir;
    QString button = QStringLiteral("dumpButton");
    int romSize = 0;
    bool swap = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--translations") && hasValue) {
            translationDir = args.at(++i);
        } else if (arg == QLatin1String("--command") && hasValue) {
            const QString command = args.at(++i);
            if (command == QLatin1String("dump"))
                button = QStringLiteral("dumpButton");
            else if (command == QLatin1String("read-ram"))
                button = QStringLiteral("readRamButton");
            else if (command == QLatin1String("write-ram"))
                button = QStringLiteral("writeRamButton");
            else
                return usage();
        } else if (arg == QLatin1String("--rom-size") && hasValue) {
            bool ok = false;
            romSize = args.at(++i).toInt(&ok);
            if (!ok || romSize <= 0)
                return usage();
        } else if (arg == QLatin1String("--swap")) {
            swap = true;
        } else {
            return usage();
        }
    }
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
    // Tall enough that the Info report and the whole log of the command stay
    // in view; the boot preview shows in its own window beside this one.
    window.resize(window.sizeHint().width(), 960);
    window.show();
    MainTab *tab = window.mainTab();
    tab->fileDialog = [file](bool, const QString &, const QString &, const QString &) {
        return file;
    };

    QObject::connect(tab->worker(), &FamicomThread::error, &window,
                     [](int err) { say(err == 1 ? "finished ok" : "finished failed"); });
    if (auto *pictures = tab->findChild<RunPictures *>())
        QObject::connect(pictures, &RunPictures::previewDone, &window, [] { say("preview"); });

    const auto press = [tab, button] {
        QPushButton *command = tab->findChild<QPushButton *>(button);
        command->click();
        // A command stopped before its run (a write meant for another
        // cartridge than Info read) starts no worker, so no outcome follows;
        // a run that started has greyed the buttons until its outcome.
        if (command->isEnabled())
            say("finished refused");
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(false);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&input, press] {
        char line[64];
        (void)::read(STDIN_FILENO, line, sizeof line);
        input.setEnabled(false);
        press();
    });
    // Let the window appear first, as a user would see it before pressing.
    QTimer::singleShot(300, &window, [tab, romSize, swap, press, &input] {
        tab->findChild<QPushButton *>(QStringLiteral("infoButton"))->click();
        if (romSize > 0) {
            Settings *panel = tab->findChild<Settings *>();
            if (panel->getSysType() == SysGba)
                panel->setItem1ByValue(romSize);
            else
                panel->setItem2ByValue(romSize);
        }
        if (swap) {
            say("info done");
            input.setEnabled(true);
        } else {
            press();
        }
    });
    return app.exec();
}
