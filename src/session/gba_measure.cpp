// The two measuring steps of an unlisted GBA cartridge: what reading shows,
// and the save probe that writes.
#include "session/gba_measure.h"

#include "cart/declared_sizes.h"
#include "cart/gba_bus_reads.h"
#include "device/cart_queries.h"
#include "session/option_tables.h"

#include <QCoreApplication>
#include <vector>

namespace {

using Log = std::function<void(const QString &)>;

// SRAM is 32 KiB, mirrored across the 64 KiB save region: the byte half a
// region away shows whether the chip is the common 32 KiB one.
constexpr uint32_t kSramProbeAddress = 0x0000;
constexpr uint32_t kSramMirrorAddress = 0x8000;
constexpr uint32_t kSramSmall = 0x8000;
constexpr uint32_t kSramLarge = 0x10000;

uint32_t readRomSize() {
    const auto readAt = [](uint32_t byteAddress, uint8_t *dst) {
        return readGbaRomAt(byteAddress, dst, kGbaRomProbeSize) ==
               static_cast<int>(kGbaRomProbeSize);
    };
    uint8_t origin[kGbaRomProbeSize];
    uint8_t block[kGbaRomProbeSize];
    if (!readAt(0, origin))
        return 0;
    for (uint32_t boundary = kGbaRomFirstBoundary; boundary < kGbaRomBusSize; boundary <<= 1) {
        if (!readAt(boundary, block))
            return 0;
        if (gbaRomEndsAt(block, origin, boundary, kGbaRomProbeSize))
            return boundary;
    }
    // Data all the way up: the ROM fills everything the address lines reach.
    return kGbaRomBusSize;
}

QString hexByte(uint8_t value) {
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, '0');
}

bool readSaveByte(uint32_t address, uint8_t &value) {
    return readGbaSaveBytes(address, &value, 1) != 0;
}

bool writeSaveByte(uint32_t address, uint8_t value) {
    return writeGbaSaveByte(address, value) != 0;
}

template <std::size_t N> const char *labelFor(const OptionRow (&table)[N], uint32_t value) {
    for (const OptionRow &row : table) {
        if (static_cast<uint32_t>(row.value) == value)
            return row.label;
    }
    return "";
}

enum class EepromReading { Failed, Eeprom4k, Eeprom64k, Inconsistent, Empty };

// Reads only: each width's read command, and how a small chip answers the
// large one's addressing.
EepromReading readEeprom() {
    std::vector<uint8_t> narrow(kGbaEeprom4kBytes);
    std::vector<uint8_t> wide(kGbaEeprom64kBytes);
    if (readGbaEepromPair(narrow.data(), wide.data()) == 0)
        return EepromReading::Failed;
    switch (decodeGbaEepromReads(narrow.data(), wide.data())) {
    case GbaEepromAnswer::Eeprom4k:
        return EepromReading::Eeprom4k;
    case GbaEepromAnswer::Eeprom64k:
        return EepromReading::Eeprom64k;
    case GbaEepromAnswer::Inconsistent:
        return EepromReading::Inconsistent;
    case GbaEepromAnswer::Empty:
        break;
    }
    return EepromReading::Empty;
}

QString eepromNotCertain() {
    return QCoreApplication::translate("MainTab",
                                       "Save type measured: not certain (the EEPROM reads fit "
                                       "neither size); choose the save type by hand.");
}

QString saveNotMeasured() {
    return QCoreApplication::translate(
        "MainTab", "Save type could not be measured; choose the save type by hand.");
}

class SaveProbe {
public:
    explicit SaveProbe(const Log &log) : log_(log) {}

    // Each probe returns true when nothing answered it and the next may run;
    // otherwise it has logged its finding, its doubt or its failure.
    void run(GbaMeasurement &measured) {
        measured.ramType = -1;
        measured.ramSize = 0;
        measured.failed = false;
        log_(QCoreApplication::translate(
            "MainTab", "Probing the save memory: this writes one save byte and puts it back, and "
                       "asks a FLASH chip for its identification."));
        if (!probeEeprom(measured) || !probeSram(measured) || !probeFlash(measured))
            return;
        log_(QCoreApplication::translate(
            "MainTab", "Save type measured: not certain (no SRAM or FLASH answered, and the "
                       "EEPROM reads are empty, as an empty EEPROM or no save memory reads); "
                       "choose the save type by hand."));
    }

private:
    bool failed(GbaMeasurement &measured) {
        measured.failed = true;
        log_(saveNotMeasured());
        return false;
    }

    bool found(GbaMeasurement &measured, int ramType, const QString &name, uint32_t size) {
        measured.ramType = ramType;
        measured.ramSize = size;
        log_(QCoreApplication::translate("MainTab", "Save type measured: %1 %2")
                 .arg(name, sizeText(size)));
        return false;
    }

    bool notCertain(const QString &line) {
        log_(line);
        return false;
    }

    bool probeEeprom(GbaMeasurement &measured) {
        switch (readEeprom()) {
        case EepromReading::Failed:
            return failed(measured);
        case EepromReading::Eeprom4k:
            return found(measured, GbaSaveEeprom, QStringLiteral("EEPROM"), kGbaEeprom4kBytes);
        case EepromReading::Eeprom64k:
            return found(measured, GbaSaveEeprom, QStringLiteral("EEPROM"), kGbaEeprom64kBytes);
        case EepromReading::Inconsistent:
            // Something answers there; a write meant for SRAM or flash is
            // not worth the risk.
            return notCertain(eepromNotCertain());
        case EepromReading::Empty:
            break;
        }
        return true;
    }

    // SRAM takes a single write; a flash chip ignores one that begins no
    // command. The complement of the byte read always differs from it, and
    // the byte is put back before anything else happens.
    bool probeSram(GbaMeasurement &measured) {
        uint8_t first = 0;
        uint8_t mirror = 0;
        if (!readSaveByte(kSramProbeAddress, first) || !readSaveByte(kSramMirrorAddress, mirror))
            return failed(measured);
        const uint8_t flipped = static_cast<uint8_t>(~first);
        uint8_t after = first;
        uint8_t mirrorAfter = mirror;
        const bool wrote = writeSaveByte(kSramProbeAddress, flipped);
        const bool readBack = wrote && readSaveByte(kSramProbeAddress, after) &&
                              readSaveByte(kSramMirrorAddress, mirrorAfter);
        // A write whose answer was lost may still have landed: put the byte
        // back whenever its new value was not seen to be the old one.
        if (!readBack || after != first) {
            uint8_t check = static_cast<uint8_t>(~first);
            if (!writeSaveByte(kSramProbeAddress, first) ||
                !readSaveByte(kSramProbeAddress, check) || check != first) {
                log_(QCoreApplication::translate(
                         "MainTab", "Warning: the save byte at 0x0000 could not be put back to "
                                    "%1; the save may be damaged. Read the save and check it "
                                    "before writing to the cartridge.")
                         .arg(hexByte(first)));
                measured.saveAtRisk = true;
                return false;
            }
        }
        if (!readBack)
            return failed(measured);
        if (after == flipped) {
            const bool small = mirror == first && mirrorAfter == flipped;
            return found(measured, GbaSaveSram, QStringLiteral("SRAM"),
                         small ? kSramSmall : kSramLarge);
        }
        if (after != first)
            return notCertain(QCoreApplication::translate(
                "MainTab", "Save type measured: not certain (the save memory answered neither as "
                           "SRAM nor as FLASH); choose the save type by hand."));
        return true;
    }

    // The identification command, sent as single writes: a flash chip then
    // shows its manufacturer at even addresses and its device at odd ones,
    // and leaves the mode on 0xF0. Never sent to SRAM, which would store it.
    bool probeFlash(GbaMeasurement &measured) {
        uint8_t array[2] = {};
        if (readGbaSaveBytes(0, array, 2) == 0)
            return failed(measured);
        uint8_t id[2] = {};
        const bool asked = readGbaFlashId(id) != 0;
        // Leave identification even when the question got lost half-way: a
        // chip left in it would hand its ID to the next save backup.
        uint8_t back[2] = {static_cast<uint8_t>(~array[0]), static_cast<uint8_t>(~array[1])};
        const bool left = leaveGbaFlashId(back) != 0;
        if (!left || back[0] != array[0] || back[1] != array[1]) {
            log_(QCoreApplication::translate(
                "MainTab", "Warning: the FLASH chip may still be in its identification mode; "
                           "take the cartridge out and put it back before reading the save."));
            measured.saveAtRisk = true;
            return false;
        }
        if (!asked)
            return failed(measured);
        const uint32_t size = gbaFlashSizeForId(id[0], id[1]);
        if (size != 0)
            return found(measured, GbaSaveFlash, QStringLiteral("FLASH"), size);
        if (id[0] != array[0] || id[1] != array[1]) {
            measured.ramType = GbaSaveFlash;
            return notCertain(QCoreApplication::translate(
                                  "MainTab", "Save type measured: FLASH, size not certain (chip "
                                             "ID %1 %2); choose 64 KB or 128 KB by hand.")
                                  .arg(hexByte(id[0]), hexByte(id[1])));
        }
        return true;
    }

    const Log &log_;
};

} // namespace

uint32_t measureGbaRomSize() {
    return readRomSize();
}

GbaMeasurement measureGbaByReading(const Log &log) {
    GbaMeasurement measured;
    measured.romSize = readRomSize();
    if (measured.romSize != 0)
        log(QCoreApplication::translate("MainTab",
                                        "ROM size measured: %1 MB; choose %2 in ROM SIZE before "
                                        "Dump.")
                .arg(measured.romSize >> 20)
                .arg(QLatin1String(labelFor(GbaRomSizeTable, measured.romSize))));
    else
        log(QCoreApplication::translate("MainTab",
                                        "ROM size could not be measured; choose the ROM size by "
                                        "hand."));

    const EepromReading eeprom = readEeprom();
    switch (eeprom) {
    case EepromReading::Failed:
        measured.failed = true;
        log(saveNotMeasured());
        break;
    case EepromReading::Eeprom4k:
    case EepromReading::Eeprom64k:
        measured.ramType = GbaSaveEeprom;
        measured.ramSize =
            eeprom == EepromReading::Eeprom4k ? kGbaEeprom4kBytes : kGbaEeprom64kBytes;
        log(QCoreApplication::translate("MainTab", "Save type measured: EEPROM %1; choose EEP and "
                                                   "%2 before Read RAM or Write RAM.")
                .arg(sizeText(measured.ramSize),
                     QLatin1String(labelFor(GbaRamSizeTable, measured.ramSize))));
        break;
    case EepromReading::Inconsistent:
        log(eepromNotCertain());
        break;
    case EepromReading::Empty:
        log(QCoreApplication::translate(
            "MainTab", "Save type not found by reading: an erased EEPROM, SRAM and FLASH read "
                       "alike; choose the save type by hand (kavo-cli probe-save measures it by "
                       "writing one save byte and putting it back)."));
        break;
    }
    return measured;
}

void probeGbaSave(GbaMeasurement &measured, const Log &log) {
    SaveProbe(log).run(measured);
}
