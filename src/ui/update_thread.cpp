#include "ui/update_thread.h"

#include "device/device_link.h"

#include <cstring>

namespace {

// The identification block is zero-padded text of at most 16 bytes.
QString firmwareText(const uint8_t (&firmware)[16]) {
    const char *text = reinterpret_cast<const char *>(firmware);
    const void *end = std::memchr(text, 0, sizeof firmware);
    const int length = end ? static_cast<int>(static_cast<const char *>(end) - text)
                           : static_cast<int>(sizeof firmware);
    return QString::fromUtf8(text, length);
}

} // namespace

void UpdateThread::run() {
    if (findDevice(0) == 0) {
        emit log(tr("Can not found device."));
        emit set_progress(1, 1);
        emit error(0);
        return;
    }
    emit log(tr("Device firmware: ") + firmwareText(deviceLink().deviceFirmware));
    // Nothing was written, so the outcome is neither success nor failure.
    emit log(tr("This version includes no firmware update; the board keeps its firmware."));
    emit set_progress(1, 1);
    emit error(2);
}
