#include "famicom_thread.h"

FamicomThread::FamicomThread(QObject *parent) : QThread(parent) {}

void FamicomThread::canceled() {
    cancelFlag = 1;
}
