// The Info command: what the board and the inserted cartridge say about
// themselves, and the settings panel switched to match.
#include "main_tab.h"

#include "bus_access.h"
#include "device_link.h"
#include "gb_header.h"
#include "gba_header.h"
#include "settings.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

namespace {

// Enough for every header field either system keeps near ROM address 0.
constexpr uint32_t kHeaderReadSize = 8192;

constexpr int kSysGb = 0;
constexpr int kSysGba = 1;

const QString kSeparator = QStringLiteral("<hr><br>");

// Bytes of a fixed-size field up to its first zero byte, as UTF-8 text.
QString fieldText(const void *field, size_t size) {
    const char *bytes = static_cast<const char *>(field);
    const void *zero = std::memchr(bytes, 0, size);
    const size_t length =
        zero ? static_cast<size_t>(static_cast<const char *>(zero) - bytes) : size;
    return QString::fromUtf8(bytes, static_cast<int>(length));
}

// One header read through a bus slot; only a full read counts.
bool readHeader(BusTransfer read, uint8_t *header) {
    return read != nullptr && read(0, header, kHeaderReadSize) == static_cast<int>(kHeaderReadSize);
}

} // namespace

void MainTab::push_info() {
    uint8_t header[kHeaderReadSize] = {};
    GbHeaderInfo gb;
    GbaHeaderInfo gba;

    if (findDevice(0) == 0) {
        info(tr("Can not found dump device."));
        return;
    }
    const DeviceLink &link = deviceLink();
    info(tr("--Device information--"));
    info(tr("Driver label: ") + fieldText(link.driverLabel, sizeof link.driverLabel));
    info(tr("Device firmware: ") + fieldText(link.deviceFirmware, sizeof link.deviceFirmware));
    info(tr("\r\n"));

    if (enterGbMode() == 0) {
        info(tr("Initialize device error."));
        return;
    }
    if (!readHeader(busAccess().gbRead, header)) {
        info(tr("Read ROM error."));
        return;
    }
    if (decodeGbHeader(header, gb)) {
        info(tr("--GB/GBC Cartridge information--"));
        info(tr("Title: ") + gb.title);
        info(tr("Cart type: ") + gb.cartTypeName);
        info(tr("ROM Size: ") + QString::number(gb.romSize / 1024) + tr("KB"));
        if (gb.ramSize > 1023)
            info(tr("RAM Size: ") + QString::number(gb.ramSize / 1024) + tr("KB"));
        else
            info(tr("RAM Size: ") + QString::number(gb.ramSize) + tr("B"));
        info(kSeparator);

        Settings *panel = settings();
        panel->selectSysType(kSysGb);
        panel->setItem1ByValue(gb.mapperRow);
        panel->setItem2ByValue(static_cast<int>(gb.romSize));
        // Without RAM the box keeps its default row: it has no row for none.
        if (gb.ramSize != 0)
            panel->setItem3ByValue(static_cast<int>(gb.ramSize));
        return;
    }

    if (enterGbaMode() == 0) {
        info(tr("Initialize device error."));
        return;
    }
    if (!readHeader(busAccess().gbaRomRead, header)) {
        info(tr("Read ROM error."));
        return;
    }
    if (!decodeGbaHeader(header, gba)) {
        info(tr("Can not auto detect cartridge information."));
        info(tr("Maybe no insert cart or it's a black cart."));
        info(tr("Also try:"));
        info(tr(" 1.Turn off anti-virus software."));
        info(tr(" 2.Damaged or Dirty."));
        info(tr(" 3.Switch correct volte on dump board."));
        info(tr(" 4.Try again."));
        info(kSeparator);
        return;
    }
    if (gba.romSize == 0) {
        info(tr("Detect GBA cartridge, but can not detect detail."));
        settings()->selectSysType(kSysGba);
        info(kSeparator);
        return;
    }

    info(tr("--GBA Cartridge information--"));
    info(tr("Title: ") + gba.title);
    info(tr("Year: ") + gba.year);
    info(tr("Publisher: ") + gba.publisher);
    info(tr("ROM Size: ") + QString::number(gba.romSize / 1024) + tr("KB"));
    if (gba.ramSize <= 1024)
        info(tr("RAM Size: ") + QString::number(gba.ramSize) + tr("B"));
    else
        info(tr("RAM Size: ") + QString::number(gba.ramSize / 1024) + tr("KB"));

    Settings *panel = settings();
    panel->selectSysType(kSysGba);
    panel->setItem1ByValue(static_cast<int>(gba.romSize));
    panel->setItem2ByValue(gba.ramType);
    panel->setItem3ByValue(static_cast<int>(gba.ramSize));
    info(kSeparator);
}
