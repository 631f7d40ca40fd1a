/*
 * Builds the firmware update page and carries one run from the button press to its outcome. A
 * press locks the button and starts the worker, whose signals then feed the log and the bar. The
 * worker's error signal ends the run, for success as well as failure, and unlocks the button.
 */
#include "ui/firmware_update_tab.h"

#include "ui/console.h"
#include "ui/update_thread.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FirmwareUpdateTab::FirmwareUpdateTab(QWidget *parent) : QWidget(parent) {
    logView = new Console(this);
    setupLogView(logView);
    progressBar = new QProgressBar(this);
    updateButton = new QPushButton(tr("Update Firmware"), this);
    updateButton->setObjectName(QStringLiteral("updateButton"));

    auto *buttonBox = new QVBoxLayout;
    auto *logBox = new QVBoxLayout;
    auto *progressRow = new QHBoxLayout;
    auto *page = new QVBoxLayout;
    buttonBox->addWidget(updateButton);
    logBox->addWidget(logView);
    progressRow->addWidget(progressBar);
    page->addLayout(buttonBox);
    page->addLayout(logBox);
    page->addLayout(progressRow);
    setLayout(page);

    connect(updateButton, &QPushButton::clicked, this, &FirmwareUpdateTab::push_update);

    thread = std::make_unique<UpdateThread>();
    // Slots run in this widget's thread, so they may touch the log and the bar while the worker
    // runs.
    connect(thread.get(), &UpdateThread::set_progress, this, &FirmwareUpdateTab::setProgress);
    connect(thread.get(), &UpdateThread::error, this, &FirmwareUpdateTab::print_error);
    connect(thread.get(), &UpdateThread::log, this, &FirmwareUpdateTab::info);

    // 0 of 1 shows an empty bar; a total of 0 would make Qt show a busy indicator.
    setProgress(0, 1);
    info(tr("First turn off anti-virus software."));
    info(tr("Next press \"Update Firmware\" to update firmware."));
    info(tr("\r\n"));
}

// Blocks until a running update ends, without asking it to stop, since destroying a running
// QThread aborts the program. Returns at once when none was started.
FirmwareUpdateTab::~FirmwareUpdateTab() {
    thread->wait();
}

void FirmwareUpdateTab::push_update() {
    // Locked before the start, so a second press cannot fall into the run.
    updateButton->setEnabled(false);
    thread->start(QThread::NormalPriority);
    // The worker's lines arrive queued, so this one always shows first.
    info(tr("Starting update firmware , pelase wait..."));
}

void FirmwareUpdateTab::info(const QString &text) {
    appendLog(logView, text);
}

void FirmwareUpdateTab::setEnabledButtons(bool stan) {
    updateButton->setEnabled(stan);
}

void FirmwareUpdateTab::setProgress(int ile, int max) {
    showProgress(progressBar, ile, max);
}

// The button comes back whatever err holds, even for a value that logs no outcome line.
void FirmwareUpdateTab::print_error(int err) {
    showRunEnd(logView, progressBar, err, tr(">Success!"), tr(">Operation failure."));
    updateButton->setEnabled(true);
}
