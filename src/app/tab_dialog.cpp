#include "app/tab_dialog.h"

#include "app/build_date.h"
#include "app/tab_about.h"
#include "ui/firmware_update_tab.h"
#include "ui/main_tab.h"
#include "ui/update_thread.h"

#include <QMessageBox>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

TabDialog::TabDialog(QWidget *parent) : QDialog(parent) {
    setWindowTitle(tr("Kavo Driver 3.0 build - ") + buildDate());

    tabWidget = new QTabWidget;
    mainPage = new MainTab;
    tabWidget->addTab(mainPage, tr("GB"));
    updatePage = new FirmwareUpdateTab;
    tabWidget->addTab(updatePage, tr("Update"));
    aboutPage = new TabAbout;
    tabWidget->addTab(aboutPage, tr("About"));

    auto *layout = new QVBoxLayout;
    layout->addWidget(tabWidget);
    setLayout(layout);

    closeQuestion = [this](QWidget *parentWidget) {
        return QMessageBox::question(parentWidget, TabDialog::tr("Operation running"),
                                     closeQuestionText(), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };

    // Closing asks the run to stop, which Cancel does not: Cancel acts in
    // the erase waits alone.
    watchWorker(mainPage->workerThread(), [this] { mainPage->requestStop(); });
    watchWorker(updatePage->worker(), {});
}

QString TabDialog::closeQuestionText() const {
    const QString general = tr("An operation is still running. Closing the window abandons it: "
                               "a read stops and keeps no file, a flash write stops between two "
                               "banks, a save write is finished first. Close the window?");
    const QString leaves = mainPage->whatClosingLeaves();
    return leaves.isEmpty() ? general : leaves + QStringLiteral("\n\n") + general;
}

void TabDialog::watchWorker(QThread *worker, std::function<void()> cancel) {
    watched.push_back({worker, std::move(cancel)});
    connect(worker, &QThread::finished, this, [this, worker] { workerEnded(worker); });
}

bool TabDialog::anyWorkerRunning() const {
    for (const Watched &entry : watched) {
        if (entry.worker->isRunning())
            return true;
    }
    return false;
}

void TabDialog::reject() {
    if (!anyWorkerRunning()) {
        QDialog::reject();
        return;
    }
    if (closePending)
        return; // already asked; the window closes when the run ends
    if (!closeQuestion || !closeQuestion(this))
        return;
    // The answer came from a nested event loop; the run may be over by now.
    if (!anyWorkerRunning()) {
        QDialog::reject();
        return;
    }
    closePending = true;
    for (const Watched &entry : watched) {
        if (entry.worker->isRunning() && entry.cancel)
            entry.cancel();
    }
    mainPage->info(tr("Stopping the operation: the window closes once it has ended."));
}

void TabDialog::workerEnded(QThread *worker) {
    // finished() arrives while the thread is still winding down; let it end
    // so that isRunning() is settled.
    worker->wait();
    if (closePending && !anyWorkerRunning()) {
        closePending = false;
        QDialog::reject();
    }
}
