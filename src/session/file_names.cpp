/*
 * Turns what Info found into a file name for the dialogs. proposedFileName takes the title, and
 * for GBA the game code, cleans each through safeFileStem and adds the ending from fileExtension.
 * withDefaultExtension works apart from the findings, on a name it is given. The functions share
 * no state.
 */
#include "session/file_names.h"

#include <QFileInfo>

namespace {

// Long enough for any title and code, short enough for every file system.
constexpr int kLongestStem = 64;

bool foundGb(const InfoFindings &info) {
    return info.kind == InfoFindings::GbCartridge;
}

// GbaWithoutDetail counts too: its header was decoded, only the sizes are unknown.
bool foundGba(const InfoFindings &info) {
    return info.kind == InfoFindings::GbaCartridge || info.kind == InfoFindings::GbaWithoutDetail;
}

} // namespace

QString fileExtension(const InfoFindings &info, bool gba, FileKind kind) {
    if (kind == FileKind::Save)
        return QStringLiteral(".sav");
    if (gba)
        return QStringLiteral(".gba");
    return foundGb(info) && info.gb.colour ? QStringLiteral(".gbc") : QStringLiteral(".gb");
}

QString safeFileStem(const QString &text) {
    QString stem;
    bool gap = false;
    for (const QChar c : text) {
        // Surrogates and marks are left out with the rest: a half of a pair
        // alone is no character any file system accepts.
        if (c.isLetterOrNumber() && !c.isSurrogate()) {
            // The '_' waits for the next kept character, so a trailing run adds none: " AB - C!"
            // gives "AB_C".
            if (gap && !stem.isEmpty())
                stem += QLatin1Char('_');
            stem += c;
            gap = false;
        } else {
            gap = true;
        }
        if (stem.size() >= kLongestStem)
            break;
    }
    return stem;
}

QString proposedFileName(const InfoFindings &info, bool gba, FileKind kind) {
    QString stem;
    if (gba && foundGba(info)) {
        const QString title = info.gba.title.isEmpty() ? info.gba.headerTitle : info.gba.title;
        const QString titleStem = safeFileStem(title);
        const QString codeStem = safeFileStem(info.gba.gameCode);
        // The '-' goes in only between two non-empty parts; otherwise the sum is whichever part
        // exists.
        stem = titleStem.isEmpty() || codeStem.isEmpty() ? titleStem + codeStem
                                                         : titleStem + QLatin1Char('-') + codeStem;
    } else if (!gba && foundGb(info)) {
        stem = safeFileStem(info.gb.title);
    }
    if (stem.isEmpty())
        return {};
    return stem + fileExtension(info, gba, kind);
}

QString withDefaultExtension(const QString &name, const QString &extension) {
    if (name.isEmpty())
        return name;
    // Only the last path part is searched, so the dot in "v1.2/game" is not taken for an
    // extension.
    const QString last = QFileInfo(name).fileName();
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: ".x" with ".gb" becomes ".x.gb".
    if (dot > 0 && dot < last.size() - 1)
        return name;
    // The extension brings its own dot, so "game." becomes "game.gb".
    if (last.endsWith(QLatin1Char('.')))
        return name.left(name.size() - 1) + extension;
    return name + extension;
}
