/*
 * Runs the ROM dump checks over a list of files and reports through a callback. checkDumpFiles
 * loads a file with readImage, lets looksGba choose the system, passes both to checkRomDump and
 * forwards its lines. A file that fails does not end the loop; it only turns the overall result
 * false, so an empty list returns true.
 */
#include "cli/check_files.h"

#include "cart/dump_check.h"
#include "cart/game_database.h"
#include "cart/header_logos.h"
#include "cli/input_files.h"

#include <QFile>
#include <cstring>
#include <vector>

namespace {

// The size test comes first and keeps memcmp inside the image when a file is shorter than the
// header.
bool hasLogo(const std::vector<uint8_t> &image, size_t offset, const uint8_t *logo, size_t size) {
    return image.size() >= offset + size && std::memcmp(image.data() + offset, logo, size) == 0;
}

// Which system's checks apply: the boot logo decides; an image without either
// (a damaged header) is taken by its file name.
bool looksGba(const std::vector<uint8_t> &image, const QString &fileName) {
    if (hasLogo(image, kGbaLogoOffset, kGbaLogo, kGbaLogoSize))
        return true;
    if (hasLogo(image, kGbLogoOffset, kGbLogo, kGbLogoSize))
        return false;
    return fileName.endsWith(QLatin1String(".gba"), Qt::CaseInsensitive);
}

// The image, or an empty vector with reason set.
std::vector<uint8_t> readImage(const QString &fileName, QString &reason) {
    reason = inputFileProblem(fileName, kLargestRomFile, QStringLiteral("ROM image"));
    if (!reason.isEmpty())
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return {};
    }
    const QByteArray bytes = file.read(kLargestRomFile + 1);
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return {};
    }
    // An empty vector is how the caller recognises failure, so a file of zero bytes needs a reason
    // of its own.
    if (bytes.isEmpty()) {
        reason = QStringLiteral("empty file");
        return {};
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

bool checkDumpFiles(const QStringList &files, const KnownGoodList &knownGood,
                    const std::function<void(const QString &)> &line) {
    bool allGood = true;
    for (const QString &fileName : files) {
        line(QStringLiteral("File: %1").arg(fileName));
        QString reason;
        const std::vector<uint8_t> image = readImage(fileName, reason);
        if (image.empty()) {
            line(QStringLiteral("Can not read the file: %1").arg(reason));
            allGood = false;
        } else {
            const RomDumpCheck check =
                checkRomDump(image.data(), image.size(), looksGba(image, fileName), knownGood,
                             builtinGameDatabase());
            for (const QString &text : check.lines)
                line(text);
            // Once false, allGood stays false, whatever later files give.
            allGood = allGood && check.knownGood;
        }
        // The separator closes the block of an unreadable file as well.
        line(QStringLiteral("<hr><br>"));
    }
    return allGood;
}
