#include "ui/main_tab.h"

#include "session/commands.h"
#include "session/quoted_names.h"
#include "ui/console.h"
#include "ui/run_pictures.h"
#include "ui/settings.h"
#include "worker/famicom_thread.h"

#include <QDir>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

MainTab::MainTab(QWidget *parent) : QWidget(parent) {
    settingsPanel = new Settings(this);
    logView = new Console(this);
    setupLogView(logView);
    progressBar = new QProgressBar(this);
    // Creation order is the keyboard focus order: Cancel comes before Info.
    cancelButton = new QPushButton(tr("Cancel"), this);
    infoButton = new QPushButton(tr("Info"), this);
    dumpButton = new QPushButton(tr("Dump"), this);
    flashButton = new QPushButton(tr("FLASH"), this);
    readRamButton = new QPushButton(tr("Read RAM"), this);
    writeRamButton = new QPushButton(tr("Write RAM"), this);
    infoButton->setToolTip(tr("Show cartridge information!"));
    dumpButton->setToolTip(tr("Dump ROM from cartridge!"));
    readRamButton->setToolTip(tr("Read SRAM from cartridge!"));
    flashButton->setToolTip(tr("Flash ROM to a writeable cartridge!"));
    writeRamButton->setToolTip(tr("Write SRAM to cartridge!"));

    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    infoButton->setObjectName(QStringLiteral("infoButton"));
    dumpButton->setObjectName(QStringLiteral("dumpButton"));
    flashButton->setObjectName(QStringLiteral("flashButton"));
    readRamButton->setObjectName(QStringLiteral("readRamButton"));
    writeRamButton->setObjectName(QStringLiteral("writeRamButton"));

    auto *commandColumn = new QVBoxLayout;
    auto *topRow = new QHBoxLayout;
    auto *logBox = new QVBoxLayout;
    auto *progressRow = new QHBoxLayout;
    auto *page = new QVBoxLayout;
    commandColumn->addWidget(infoButton);
    commandColumn->addWidget(dumpButton);
    commandColumn->addWidget(flashButton);
    commandColumn->addWidget(readRamButton);
    commandColumn->addWidget(writeRamButton);
    logBox->addWidget(logView);
    progressRow->addWidget(progressBar);
    progressRow->addWidget(cancelButton);
    topRow->addWidget(settingsPanel);
    topRow->addLayout(commandColumn);
    page->addLayout(topRow);
    page->addLayout(logBox);
    page->addLayout(progressRow);
    setLayout(page);

    connect(infoButton, &QPushButton::clicked, this, &MainTab::push_info);
    connect(dumpButton, &QPushButton::clicked, this, &MainTab::push_read_rom);
    connect(readRamButton, &QPushButton::clicked, this, &MainTab::push_read_ram);
    connect(flashButton, &QPushButton::clicked, this, &MainTab::push_write_flash);
    connect(writeRamButton, &QPushButton::clicked, this, &MainTab::push_write_ram);

    // One worker for the tab's whole life; its signals arrive queued, in order.
    thread = std::make_unique<FamicomThread>();
    connect(thread.get(), &FamicomThread::set_progress, this, &MainTab::setProgress);
    connect(thread.get(), &FamicomThread::error, this, &MainTab::print_error);
    connect(thread.get(), &FamicomThread::log, this, &MainTab::info);
    connect(cancelButton, &QPushButton::clicked, thread.get(), &FamicomThread::canceled);
    // A window of its own: what a run leaves to look at never takes room
    // from the log.
    pictures = new RunPictures(
        *thread, [this](const QString &text) { info(text); }, this);
    pictures->crowdedArea = logView;

    // An erase wait reports no bytes; how long it has lasted is all there is
    // to show.
    busyTimer = new QTimer(this);
    busyTimer->setObjectName(QStringLiteral("eraseWaitTimer"));
    busyTimer->setInterval(1000);
    connect(busyTimer, &QTimer::timeout, this, &MainTab::showBusy);
    runClock.start();

    // At rest as after a run: no byte count of a run that never was.
    showProgress(progressBar, 0, 1);
    setEnabledButtons(true);

    info(tr("Vorlan Driver Series for GB/GBC/GBA 3.0 started."));
    info(tr("Support all functions, need <span style=\"color: #ffcc00;\">KDX_PCB02_FW303</span> "
            "firmware."));
    info(tr("To dump GB/GBC cartridge,please switch power to 5V."));
    info(tr("To dump GBA cartridge,please switch power to 3.3V."));
    info(tr("Part of homebrew GB/GBC flash cart need 3.3V power."));
    info(tr("\r\n"));
}

QThread *MainTab::workerThread() const {
    return thread.get();
}

void MainTab::requestStop() {
    thread->requestStop();
}

QString MainTab::whatClosingLeaves() const {
    // operation is the tab's own, set before the run began.
    const OperationRow *row = operationRow(thread->operation);
    const FamicomThread::RunState state = thread->runState();
    if (row == nullptr || !row->writesCartridge || !state.writing) {
        return {};
    }
    const QString backup = QDir::toNativeSeparators(state.backupPath);
    if (row->isSaveWrite()) {
        // A save write takes no stop request; its erase wait does.
        return state.erasing ? tr("The save's flash chip is being erased: closing now leaves it "
                                  "partly erased; the save it held is in the backup %1")
                                   .arg(backup)
                             : tr("The save is being written: it is finished before the window "
                                  "closes, and the cartridge then holds the new save; the save "
                                  "it held is in the backup %1")
                                   .arg(backup);
    }
    return state.erasing ? tr("The flash chip is being erased: closing now leaves it partly "
                              "erased.")
                         : tr("The flash chip is being programmed: closing now stops between "
                              "two banks and leaves the chip partly programmed.");
}

MainTab::~MainTab() {
    // Only reached once the window has let a running operation end (or at
    // process exit); a stop request ends it early.
    if (thread->isRunning()) {
        thread->requestStop();
        thread->wait();
    }
}

void MainTab::info(const QString &text) {
    // The run's file name, quoted by the start line and the worker's lines,
    // keeps to its line whatever it holds.
    appendLog(logView, withNamesOnOneLine(text, {thread->fileName}));
}

void MainTab::setProgress(int ile, int max) {
    if (max == 0) {
        showProgress(progressBar, 0, 0);
        if (!busyTimer->isActive()) {
            eraseStartMs = nowMs();
            busyTimer->start();
        }
        showBusy();
        return;
    }
    busyTimer->stop();
    showProgress(progressBar, ile, max);
    progressBar->setFormat(meter.update(ile, max, nowMs()));
}

void MainTab::showBusy() {
    progressBar->setFormat(ProgressMeter::erasing(nowMs() - eraseStartMs));
}

qint64 MainTab::nowMs() const {
    return clockMs ? clockMs() : runClock.elapsed();
}

QString MainTab::progressText() const {
    return progressBar->format();
}

void MainTab::setEnabledButtons(bool stan) {
    infoButton->setEnabled(stan);
    dumpButton->setEnabled(stan);
    readRamButton->setEnabled(stan);
    flashButton->setEnabled(stan);
    writeRamButton->setEnabled(stan);
    cancelButton->setEnabled(!stan);
}

void MainTab::print_error(int err) {
    busyTimer->stop();
    showRunEnd(logView, progressBar, err, tr(">Success!"), tr(">Operation failure."));
    setEnabledButtons(true);
}
