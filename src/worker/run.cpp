// Interim body until the operation run lands: reports failure honestly.
#include "famicom_thread.h"

void FamicomThread::run() {
    emit log(tr("Operation is not available in this build."));
    emit set_progress(1, 1);
    emit error(0);
}
