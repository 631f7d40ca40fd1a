#include "cart/declared_sizes.h"

#include "cart/dump_check.h"

#include <QCoreApplication>

namespace {

// The lines belong to the checks of a finished file, as the dump checks do.
QString translated(const char *text) {
    return QCoreApplication::translate("DumpCheck", text);
}

// One wording per source, so that each reads whole in every language.
const char *romLine(DeclaredSizes::Source source) {
    switch (source) {
    case DeclaredSizes::Header:
        return QT_TRANSLATE_NOOP("DumpCheck", "The header says %1 of ROM; the dump holds %2.");
    case DeclaredSizes::Measured:
        return QT_TRANSLATE_NOOP("DumpCheck", "Info measured %1 of ROM; the dump holds %2.");
    case DeclaredSizes::GameList: // the dump checks compare the list's ROM size
    case DeclaredSizes::Unknown:
        break;
    }
    return nullptr;
}

const char *saveLine(DeclaredSizes::Source source) {
    switch (source) {
    case DeclaredSizes::Header:
        return QT_TRANSLATE_NOOP("DumpCheck",
                                 "The header says %1 of save memory; the file holds %2.");
    case DeclaredSizes::GameList:
        return QT_TRANSLATE_NOOP("DumpCheck",
                                 "The game list says %1 of save memory; the file holds %2.");
    case DeclaredSizes::Measured:
        return QT_TRANSLATE_NOOP("DumpCheck",
                                 "Info measured %1 of save memory; the file holds %2.");
    case DeclaredSizes::Unknown:
        break;
    }
    return nullptr;
}

} // namespace

DeclaredSizes declaredSizesOf(const GbHeaderInfo &header) {
    DeclaredSizes sizes;
    if (header.romSizeListed) {
        sizes.romFrom = DeclaredSizes::Header;
        sizes.romBytes = header.romSize;
    }
    // A RAM size on a type without RAM, or none on a type with RAM: the
    // header contradicts itself, and neither reading is claimed.
    const bool typeHasRam = header.type.ram;
    if (typeHasRam && header.ramSize != 0) {
        sizes.saveFrom = DeclaredSizes::Header;
        sizes.saveBytes = header.ramSize;
    } else if (!typeHasRam && header.ramSize == 0 && keepsNoSave(header.type)) {
        sizes.saveFrom = DeclaredSizes::Header;
        sizes.saveBytes = 0;
    }
    return sizes;
}

DeclaredSizes declaredSizesOf(const GbaHeaderInfo &header) {
    DeclaredSizes sizes;
    // A record without a save type leaves ramSize 0: unknown, not "none".
    if (header.romSize != 0 && header.ramSize != 0) {
        sizes.saveFrom = DeclaredSizes::GameList;
        sizes.saveBytes = header.ramSize;
    }
    return sizes;
}

QString sizeText(uint64_t bytes) {
    constexpr uint64_t kKilo = 1024;
    constexpr uint64_t kMega = kKilo * kKilo;
    if (bytes >= kMega && bytes % kMega == 0)
        return translated(QT_TRANSLATE_NOOP("DumpCheck", "%1 MB")).arg(bytes / kMega);
    if (bytes >= kKilo && bytes % kKilo == 0)
        return translated(QT_TRANSLATE_NOOP("DumpCheck", "%1 KB")).arg(bytes / kKilo);
    return translated(QT_TRANSLATE_NOOP("DumpCheck", "%1 B")).arg(bytes);
}

QStringList romSizeLines(const DeclaredSizes &declared, uint64_t dumped) {
    const char *line = romLine(declared.romFrom);
    if (line == nullptr || declared.romBytes == 0 || declared.romBytes == dumped)
        return {};
    return {translated(line).arg(sizeText(declared.romBytes), sizeText(dumped))};
}

QStringList saveReadLines(const DeclaredSizes &declared, const uint8_t *image, size_t size) {
    QStringList lines;
    // Only a header says "none": a game list without a save type says
    // nothing, and reads cannot tell an absent memory from a silent one.
    if (declared.saveFrom == DeclaredSizes::Header && declared.saveBytes == 0) {
        lines << translated(QT_TRANSLATE_NOOP("DumpCheck",
                                              "The header says this cartridge has no save memory: "
                                              "the file holds what the bus returned."));
    } else if (const char *line = saveLine(declared.saveFrom)) {
        if (declared.saveBytes != size)
            lines << translated(line).arg(sizeText(declared.saveBytes), sizeText(size));
    }
    const int fill = uniformFill(image, size);
    if (fill >= 0)
        lines << translated(QT_TRANSLATE_NOOP("DumpCheck",
                                              "Warning: every byte of the save is 0x%1: no save "
                                              "memory answered, it was never written, or the "
                                              "contacts are dirty?"))
                     .arg(QStringLiteral("%1").arg(fill, 2, 16, QLatin1Char('0')).toUpper());
    return lines;
}

QStringList saveWriteLines(int64_t fileBytes, int64_t written) {
    if (fileBytes <= written)
        return {};
    return {translated(
                QT_TRANSLATE_NOOP("DumpCheck", "The file has %1 bytes; the first %2 were written."))
                .arg(fileBytes)
                .arg(written)};
}
