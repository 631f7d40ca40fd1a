// Every text the program passes through tr() must have a finished, non-empty
// translation in both files, and a translation must keep what the program
// relies on: placeholders, markup, file patterns, surrounding blanks.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One entry of a Catalogue, filled by readTs(). An empty type means finished. The shape check
// skips "obsolete" and "vanished" entries, while the coverage check reports any non-empty type on
// a text the sources still use.
struct Message {
    QString type; // "", "unfinished", "vanished" or "obsolete"
    QString translation;
};

using Key = QPair<QString, QString>; // context, source (+ disambiguation)
using Catalogue = QMap<Key, Message>;

// Element text in which lupdate writes control characters as
// <byte value="xd"/>.
QString readText(QXmlStreamReader &xml) {
    // Called with the reader on an element's start tag, hence depth 1; it returns once the
    // matching end tag is consumed. For a, <byte value="xd"/>, b the depth goes 1, 2, 1, 0 and the
    // result is a, a carriage return, b.
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("byte")) {
                // A leading x marks a hexadecimal number: "xd" is 13, the same character as a
                // decimal "13".
                QString value = xml.attributes().value(QLatin1String("value")).toString();
                const bool hex = value.startsWith('x');
                text += QChar(value.mid(hex ? 1 : 0).toUShort(nullptr, hex ? 16 : 10));
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// Sets error only on failure and never clears it, so the caller must pass in an empty string.
// After an XML error the entries read so far are still returned, so error has to be checked before
// the result is used.
Catalogue readTs(const QString &path, QString *error) {
    Catalogue out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + path;
        return out;
    }
    QXmlStreamReader xml(&file);
    QString context, source, comment;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // A context's name comes before its messages and holds for all of them until the next
            // name is read.
            if (name == QLatin1String("name")) {
                context = readText(xml);
            } else if (name == QLatin1String("message")) {
                // The comment element is optional: without this reset, a message lacking one would
                // take over the comment of the message before it and get a wrong key.
                source.clear();
                comment.clear();
                message = Message{};
            } else if (name == QLatin1String("source")) {
                source = readText(xml);
            } else if (name == QLatin1String("comment")) {
                comment = readText(xml);
            } else if (name == QLatin1String("translation")) {
                message.type = xml.attributes().value(QLatin1String("type")).toString();
                message.translation = readText(xml);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // Stored at the end tag, when all parts have been read. Source "Open" with comment
            // "menu" gets the key text "Open | menu", so equal texts with different comments stay
            // apart. A repeated key replaces the earlier entry.
            out.insert({context, comment.isEmpty() ? source : source + " | " + comment}, message);
        }
    }
    // The loop also ends on malformed or cut-off XML, so a normal end has to be told from an error
    // here.
    if (xml.hasError())
        *error = path + ": " + xml.errorString();
    return out;
}

// Line breaks are written out as \r and \n, which keeps each reported problem on one line.
QString show(const Key &key) {
    QString source = key.second;
    source.replace("\r", "\\r").replace("\n", "\\n");
    return key.first + " \"" + source + "\"";
}

// Sorted because a translation may reorder its parts: "%1 of %2" and "%2: %1" both give {"%1",
// "%2"}. Repeats are kept, so "%1 %1" does not equal "%1".
QStringList matches(const QString &pattern, const QString &text) {
    QStringList out;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    out.sort();
    return out;
}

// What must survive translation unchanged.
QString shapeProblem(const QString &source, const QString &translation) {
    // Both patterns also match nothing at all, so a text without outer blanks yields an empty
    // match and differs from one that has some. The blanks themselves are compared: a tab in place
    // of a space counts as a difference.
    const QString leading = QStringLiteral("^\\s*");
    const QString trailing = QStringLiteral("\\s*$");
    if (matches(leading, source) != matches(leading, translation))
        return QStringLiteral("leading blanks differ");
    if (matches(trailing, source) != matches(trailing, translation))
        return QStringLiteral("trailing blanks differ");
    if (matches(QStringLiteral("%\\d+"), source) != matches(QStringLiteral("%\\d+"), translation))
        return QStringLiteral("placeholders differ");
    if (matches(QStringLiteral("<[^>]*>"), source) !=
        matches(QStringLiteral("<[^>]*>"), translation))
        return QStringLiteral("markup differs");
    // Matches the filter part of a file dialog's text, such as "(*.gb *.gbc)", which has to
    // survive word for word while the description before it is translated.
    if (matches(QStringLiteral("\\(\\*[^)]*\\)"), source) !=
        matches(QStringLiteral("\\(\\*[^)]*\\)"), translation))
        return QStringLiteral("file patterns differ");
    if (source.count('\n') != translation.count('\n'))
        return QStringLiteral("line breaks differ");
    return QString();
}

// The order matters: the last test takes index 0 as the Chinese file and index 1 as the Japanese
// one when it names the file that holds an extra text.
const QStringList kTranslations = {QStringLiteral(KAVO_TS_DIR "/kavo_chs.ts"),
                                   QStringLiteral(KAVO_TS_DIR "/kavo_jpn.ts")};

} // namespace

class TranslationCoverageTest : public QObject {
    Q_OBJECT

private slots:
    void everySourceTextIsTranslated() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // lupdate writes into a temporary folder, so the run leaves the committed translation
        // files untouched.
        const QString extracted = work.filePath("sources.ts");
        QProcess lupdate;
        // Merged so that readAll() in the failure message below also holds what lupdate wrote to
        // its error output.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(KAVO_LUPDATE),
                      {"-silent", "-locations", "none", "-no-obsolete",
                       QStringLiteral(KAVO_SRC_DIR), "-ts", extracted});
        QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

        QString error;
        const Catalogue sources = readTs(extracted, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Guards against an empty pass: with no sources found, the loop below would have nothing
        // to compare and report no problem.
        QVERIFY2(sources.size() > 50, "lupdate found too few texts in the sources");

        // Problems are collected over both files and reported together, so one run shows
        // everything left to translate.
        QStringList problems;
        for (const QString &path : kTranslations) {
            const Catalogue committed = readTs(path, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const QString file = QFileInfo(path).fileName();
            for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
                const auto found = committed.constFind(it.key());
                // Looked up from the sources' side, so an entry that only the committed file has
                // is not reported here.
                if (found == committed.cend())
                    problems << file + ": missing " + show(it.key());
                else if (!found->type.isEmpty())
                    problems << file + ": " + found->type + " " + show(it.key());
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable("\n" + problems.join('\n')));
    }

    void everyTranslationIsFinishedAndKeepsItsShape() {
        QStringList problems;
        QList<Catalogue> files;
        for (const QString &path : kTranslations) {
            QString error;
            const Catalogue committed = readTs(path, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            files << committed;
            const QString file = QFileInfo(path).fileName();
            for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
                if (it->type == QLatin1String("obsolete") || it->type == QLatin1String("vanished"))
                    continue;
                if (!it->type.isEmpty())
                    problems << file + ": " + it->type + " " + show(it.key());
                // Skips the shape check, which would compare the source with an empty text and
                // might report the same entry twice.
                if (it->translation.isEmpty()) {
                    problems << file + ": empty translation of " + show(it.key());
                    continue;
                }
                const QString shape = shapeProblem(it.key().second, it->translation);
                if (!shape.isEmpty())
                    problems << file + ": " + shape + " in " + show(it.key());
            }
        }
        // Both languages cover the same texts.
        for (const Key &key : files[0].keys()) {
            // Compared in both directions, because two files of equal size can still each lack a
            // text that the other has.
            if (!files[1].contains(key))
                problems << "only in kavo_chs.ts: " + show(key);
        }
        for (const Key &key : files[1].keys()) {
            if (!files[0].contains(key))
                problems << "only in kavo_jpn.ts: " + show(key);
        }
        QVERIFY2(problems.isEmpty(), qPrintable("\n" + problems.join('\n')));
    }
};

// Needs no window system: these tests touch files and a child process only.
QTEST_GUILESS_MAIN(TranslationCoverageTest)
#include "translation_coverage_test.moc"
