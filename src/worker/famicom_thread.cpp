#include "worker/famicom_thread.h"

FamicomThread::FamicomThread(QObject *parent) : QThread(parent) {
    report = this;
    cancelRequested = [this] { return cancelFlag.load() == 1; };
}

void FamicomThread::canceled() {
    cancelFlag = 1;
}

void FamicomThread::logLine(const QString &text) {
    emit log(text);
}

void FamicomThread::progress(int done, int total) {
    emit set_progress(done, total);
}
