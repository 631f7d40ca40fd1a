/*
 * Logs a refusal, completes the progress and ends with error(0), touching no board.
 */
#include "ui/update_thread.h"

void UpdateThread::run() {
    emit log(tr("This program cannot update the board's firmware; the board keeps the firmware "
                "it has."));
    emit set_progress(1, 1);
    emit error(0);
}
