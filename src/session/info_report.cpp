#include "session/info_report.h"

#include "device/bus_access.h"
#include "device/cart_queries.h"
#include "device/device_link.h"
#include "session/follow_info.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Enough for every header field either system keeps near ROM address 0.
constexpr uint32_t kHeaderReadSize = 8192;

const QString kSeparator = QStringLiteral("<hr><br>");

// Bytes of a fixed-size field up to its first zero byte, as UTF-8 text.
QString fieldText(const void *field, size_t size) {
    const char *bytes = static_cast<const char *>(field);
    const void *zero = std::memchr(bytes, 0, size);
    const size_t length =
        zero ? static_cast<size_t>(static_cast<const char *>(zero) - bytes) : size;
    return QString::fromUtf8(bytes, static_cast<int>(length));
}

// Switches the bus to one system and reads the header; only a full read
// counts. false, after the line that says which step failed, when either
// does.
bool readHeaderIn(bool gba, uint8_t *header, const std::function<void(const QString &)> &log) {
    if ((gba ? enterGbaMode() : enterGbMode()) == 0) {
        log(QCoreApplication::translate("MainTab", "Initialize device error."));
        return false;
    }
    if (readCartridgeStart(gba, header, kHeaderReadSize) != static_cast<int>(kHeaderReadSize)) {
        log(QCoreApplication::translate("MainTab", "Read ROM error."));
        return false;
    }
    return true;
}

// Reads the header a second time, in the mode the first read left, and tells
// whether it came back the same: dirty or worn contacts answer differently
// from one read to the next. false, after "Read ROM error.", when the read
// fails.
bool readHeaderAgain(bool gba, const uint8_t *first, bool &differs,
                     const std::function<void(const QString &)> &log) {
    std::vector<uint8_t> again(kHeaderReadSize);
    if (readCartridgeStart(gba, again.data(), kHeaderReadSize) !=
        static_cast<int>(kHeaderReadSize)) {
        log(QCoreApplication::translate("MainTab", "Read ROM error."));
        return false;
    }
    differs = std::memcmp(first, again.data(), kHeaderReadSize) != 0;
    return true;
}

void reportUnstableHeader(bool differs, const std::function<void(const QString &)> &log) {
    if (differs)
        log(QCoreApplication::translate("MainTab",
                                        "Warning: the cartridge header read differently twice: "
                                        "the contacts may be dirty. Clean them and press Info "
                                        "again before Dump."));
}

// After a step failed: a board unplugged since it was found is named as
// gone, not left behind the error of the step that noticed.
void reportLostBoard(const std::function<void(const QString &)> &log) {
    if (deviceStillPresent() == 0)
        log(QCoreApplication::translate("MainTab", "Can not found dump device."));
}

// The panel preselects a controller's row from a fixed table; for two
// cartridge types that row's script dumps wrong data without any error. The
// line names the script that reads them, so the user can choose it.
void reportReadingMapper(const GbCartType &type, const std::function<void(const QString &)> &log) {
    const MapperEntry &preset = *mapperNamed(type.panelMapper);
    const MapperEntry &reads = *mapperNamed(type.readingMapper);
    if (&preset == &reads)
        return;
    log(QCoreApplication::translate("MainTab",
                                    "Warning: this cartridge type is read by the %1 script (%2), "
                                    "not by the preselected %3; choose %1 in MBC TYPE before Dump.")
            .arg(QLatin1String(reads.label), QLatin1String(reads.script),
                 QLatin1String(preset.label)));
}

} // namespace

InfoFindings reportCartridgeInfo(const std::function<void(const QString &)> &log,
                                 const std::function<void(const InfoFindings &)> &apply,
                                 const std::function<bool()> &boardFound) {
    const auto applyFindings = [&apply](const InfoFindings &findings) {
        if (apply)
            apply(findings);
    };
    uint8_t header[kHeaderReadSize] = {};
    InfoFindings found;
    // Whether the header found read the same twice; the report is the first
    // read's.
    bool headerDiffers = false;

    if (findDevice(0) == 0) {
        log(QCoreApplication::translate("MainTab", "Can not found dump device."));
        return found;
    }
    if (boardFound && !boardFound())
        return found;
    const DeviceLink &link = deviceLink();
    log(QCoreApplication::translate("MainTab", "--Device information--"));
    log(QCoreApplication::translate("MainTab", "Driver label: ") +
        fieldText(link.driverLabel, sizeof link.driverLabel));
    log(QCoreApplication::translate("MainTab", "Device firmware: ") +
        fieldText(link.deviceFirmware, sizeof link.deviceFirmware));
    log(QCoreApplication::translate("MainTab", "\r\n"));

    if (!readHeaderIn(false, header, log)) {
        reportLostBoard(log);
        return found;
    }
    if (decodeGbHeader(header, found.gb)) {
        if (!readHeaderAgain(false, header, headerDiffers, log)) {
            reportLostBoard(log);
            return found;
        }
        const GbHeaderInfo &gb = found.gb;
        log(QCoreApplication::translate("MainTab", "--GB/GBC Cartridge information--"));
        log(QCoreApplication::translate("MainTab", "Title: ") + gb.title);
        log(QCoreApplication::translate("MainTab", "Cart type: ") + gb.cartTypeName);
        log(QCoreApplication::translate("MainTab", "ROM Size: ") +
            QString::number(gb.romSize / 1024) + QCoreApplication::translate("MainTab", "KB"));
        if (gb.ramSize > 1023)
            log(QCoreApplication::translate("MainTab", "RAM Size: ") +
                QString::number(gb.ramSize / 1024) + QCoreApplication::translate("MainTab", "KB"));
        else
            log(QCoreApplication::translate("MainTab", "RAM Size: ") + QString::number(gb.ramSize) +
                QCoreApplication::translate("MainTab", "B"));
        if (!gb.ramSizeProblem.isEmpty())
            log(QCoreApplication::translate("MainTab", "Warning: the header's RAM size (%1) is not "
                                                       "offered; choose the RAM size by hand.")
                    .arg(gb.ramSizeProblem));
        reportReadingMapper(gb.type, log);
        reportUnstableHeader(headerDiffers, log);
        log(kSeparator);
        found.kind = InfoFindings::GbCartridge;
        applyFindings(found);
        return found;
    }

    if (!readHeaderIn(true, header, log)) {
        reportLostBoard(log);
        return found;
    }
    if (!decodeGbaHeader(header, found.gba)) {
        log(QCoreApplication::translate("MainTab", "Can not auto detect cartridge information."));
        log(QCoreApplication::translate("MainTab", "Maybe no insert cart or it's a black cart."));
        log(QCoreApplication::translate("MainTab", "Also try:"));
        log(QCoreApplication::translate("MainTab", " 1.Turn off anti-virus software."));
        log(QCoreApplication::translate("MainTab", " 2.Damaged or Dirty."));
        log(QCoreApplication::translate("MainTab", " 3.Switch correct volte on dump board."));
        log(QCoreApplication::translate("MainTab", " 4.Try again."));
        log(kSeparator);
        return found;
    }
    if (!readHeaderAgain(true, header, headerDiffers, log)) {
        reportLostBoard(log);
        return found;
    }
    if (found.gba.romSize == 0) {
        log(QCoreApplication::translate("MainTab",
                                        "Detect GBA cartridge, but can not detect detail."));
        found.measured = measureGbaByReading(log);
        reportUnstableHeader(headerDiffers, log);
        found.kind = InfoFindings::GbaWithoutDetail;
        applyFindings(found);
        log(kSeparator);
        return found;
    }

    const GbaHeaderInfo &gba = found.gba;
    log(QCoreApplication::translate("MainTab", "--GBA Cartridge information--"));
    log(QCoreApplication::translate("MainTab", "Title: ") + gba.title);
    log(QCoreApplication::translate("MainTab", "Year: ") + gba.year);
    log(QCoreApplication::translate("MainTab", "Publisher: ") + gba.publisher);
    log(QCoreApplication::translate("MainTab", "ROM Size: ") + QString::number(gba.romSize / 1024) +
        QCoreApplication::translate("MainTab", "KB"));
    if (gba.ramSize <= 1024)
        log(QCoreApplication::translate("MainTab", "RAM Size: ") + QString::number(gba.ramSize) +
            QCoreApplication::translate("MainTab", "B"));
    else
        log(QCoreApplication::translate("MainTab", "RAM Size: ") +
            QString::number(gba.ramSize / 1024) + QCoreApplication::translate("MainTab", "KB"));
    // The record is found by its game code alone; a cartridge whose ROM ends
    // elsewhere is not the game the record describes, and its sizes are not
    // this cartridge's.
    found.measured.romSize = measureGbaRomSize();
    if (found.measured.romSize != 0 && found.measured.romSize != gba.romSize)
        log(QCoreApplication::translate("MainTab",
                                        "Warning: the game list gives %1KB of ROM for this game "
                                        "code, but %2KB were measured; the record may be another "
                                        "game's: check the sizes before Dump.")
                .arg(gba.romSize / 1024)
                .arg(found.measured.romSize / 1024));
    reportUnstableHeader(headerDiffers, log);
    found.kind = InfoFindings::GbaCartridge;
    applyFindings(found);
    log(kSeparator);
    return found;
}
