// Which translation the program picks, and that the compiled files carry
// the texts the window shows.
#include "app/build_date.h"
#include "session/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Where the build puts the compiled translations; the tests copy from here or load from here
// directly.
const QString kQmDir = QStringLiteral(KAVO_QM_DIR);

// Puts a file called name into dir: a copy of from, or plain text when from is empty. A QVERIFY
// failing in here returns from this helper only; the failure is recorded, but the calling test
// goes on.
void place(const QString &dir, const QString &name, const QString &from = QString()) {
    const QString target = dir + "/" + name;
    // QFile::copy() refuses to overwrite, so a file already there has to go first.
    QFile::remove(target);
    if (from.isEmpty()) {
        // Present but not a translation at all.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a translation file");
    } else {
        QVERIFY(QFile::copy(from, target));
    }
}

// translate() falls back to the source text when no installed translator knows it. The answer thus
// tells which language is active: "About" means none.
QString aboutTab() {
    return QCoreApplication::translate("TabDialog", "About");
}

} // namespace

class TranslationTest : public QObject {
    Q_OBJECT

private slots:
    void choosesBesideTheProgram_data() {
        QTest::addColumn<QString>("chinese"); // "", "valid" or "broken"
        QTest::addColumn<QString>("japanese");
        QTest::addColumn<QString>("about"); // the About tab's label afterwards
        QTest::newRow("none") << ""
                              << ""
                              << "About";
        // With both files present and valid, the Chinese one wins.
        QTest::newRow("both: Chinese first") << "valid"
                                             << "valid"
                                             << "关于";
        QTest::newRow("only Japanese") << ""
                                       << "valid"
                                       << "バージョン情報";
        QTest::newRow("only Chinese") << "valid"
                                      << ""
                                      << "关于";
        // Being present decides, not being readable: the Chinese file is picked, fails to load,
        // and the valid Japanese one is not tried, so the text stays English.
        QTest::newRow("broken Chinese hides Japanese") << "broken"
                                                       << "valid"
                                                       << "About";
        // The file is there but holds plain text, so nothing can be loaded from it and the label
        // stays English.
        QTest::newRow("empty Japanese alone") << ""
                                              << "broken"
                                              << "About";
    }
    void choosesBesideTheProgram() {
        QFETCH(QString, chinese);
        QFETCH(QString, japanese);
        QFETCH(QString, about);
        QTemporaryDir program;
        QTemporaryDir elsewhere;
        QVERIFY(program.isValid() && elsewhere.isValid());
        // An empty kind places nothing, which is how a row says that the file is absent.
        auto put = [](const QString &dir, const QString &name, const QString &kind) {
            if (kind == "valid")
                place(dir, name, kQmDir + "/" + name);
            else if (kind == "broken")
                place(dir, name, QString());
        };
        put(program.path(), "kavo_chs.qm", chinese);
        put(program.path(), "kavo_jpn.qm", japanese);
        // The working directory holds the other language: it must not count.
        place(elsewhere.path(), "kavo_chs.qm", kQmDir + "/kavo_chs.qm");
        // With both languages in the working directory, a search there would show in the row
        // "none" as a translated label instead of "About".
        place(elsewhere.path(), "kavo_jpn.qm", kQmDir + "/kavo_jpn.qm");
        // The working directory belongs to the whole process. It is put back before the
        // comparisons, since a failing one returns at once and would leave later tests in a folder
        // that is about to be deleted.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));

        QTranslator translator;
        const QString chosen =
            installTranslation(*QCoreApplication::instance(), translator, program.path());
        // Read while the translator is installed and compared only after it has been removed, so a
        // failing row does not carry its language into the next.
        const QString shown = aboutTab();
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(QDir::setCurrent(before));

        QCOMPARE(shown, about);
        // A broken file still counts as chosen: its path is returned although no text came from
        // it. Only when neither file is present is the path empty.
        if (chinese.isEmpty() && japanese.isEmpty())
            QVERIFY(chosen.isEmpty());
        else
            QCOMPARE(QFileInfo(chosen).dir().absolutePath(), QDir(program.path()).absolutePath());
    }

    void compiledFilesCarryTheWindowTexts_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chs banner") << "kavo_chs.qm"
                                    << "MainTab"
                                    << ">Success!"
                                    << ">成功！";
        QTest::newRow("chs runner") << "kavo_chs.qm"
                                    << "QObject"
                                    << "Start dump rom..."
                                    << "开始读取 ROM...";
        QTest::newRow("jpn update") << "kavo_jpn.qm"
                                    << "UpdateThread"
                                    << "This program cannot update the board's firmware; the "
                                       "board keeps the firmware it has."
                                    << "このプログラムではボードのファームウェアを更新できません。"
                                       "ボードは現在のファームウェアのままです。";
        QTest::newRow("jpn settings") << "kavo_jpn.qm"
                                      << "Settings"
                                      << "RAM TYPE:"
                                      << "RAM タイプ:";
    }
    void compiledFilesCarryTheWindowTexts() {
        QFETCH(QString, file);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QTranslator translator;
        // The file is loaded but not installed. Asked directly, a translator returns an empty text
        // for an unknown source, so no fall-back to English can hide a missing entry.
        QVERIFY(translator.load(kQmDir + "/" + file));
        QCOMPARE(translator.translate(context.toLatin1(), source.toLatin1()), expected);
    }

    // Qt's own buttons follow the program's language, and only when one is
    // chosen.
    void qtTextsFollowTheProgramsLanguage_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("qtFile"); // empty: nothing loaded
        // Nothing here creates the files under /opt/kavo: the language has to be told from the
        // file name alone.
        QTest::newRow("chinese") << "/opt/kavo/kavo_chs.qm"
                                 << "qtbase_zh_CN.qm";
        QTest::newRow("japanese") << "/opt/kavo/kavo_jpn.qm"
                                  << "qtbase_ja.qm";
        QTest::newRow("english") << ""
                                 << "";
    }
    void qtTextsFollowTheProgramsLanguage() {
        QFETCH(QString, chosen);
        QFETCH(QString, qtFile);
        QTranslator translator;
        const QString loaded =
            installQtTranslation(*QCoreApplication::instance(), translator, chosen);
        // The context and text under which Qt itself looks up the Yes button of its standard
        // dialogs.
        const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
        QCoreApplication::removeTranslator(&translator);
        if (qtFile.isEmpty()) {
            QVERIFY(loaded.isEmpty());
            QCOMPARE(yes, QStringLiteral("&Yes"));
        } else {
            QCOMPARE(QFileInfo(loaded).fileName(), qtFile);
            // Only a difference from the English text is asked for, because the wording belongs to
            // Qt's own translation.
            QVERIFY2(yes != QStringLiteral("&Yes"), qPrintable(yes));
        }
    }

    void buildDateUsesSingleBlanks_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("shown");
        // The compiler's __DATE__ pads a one-digit day with a second blank, as in this stamp; the
        // shown date has just one.
        QTest::newRow("single-digit day") << "Dec  6 2026"
                                          << "Dec 6 2026";
        QTest::newRow("two-digit day") << "Aug 25 2019"
                                       << "Aug 25 2019";
    }
    void buildDateUsesSingleBlanks() {
        QFETCH(QString, stamp);
        QFETCH(QString, shown);
        QCOMPARE(normalizeBuildDate(stamp.toLatin1().constData()), shown);
        // The real build date changes with each build, so only its form is checked: "Dec 6 2026"
        // fits, while a padded "Dec  6 2026" or a day written "06" does not.
        QVERIFY(QRegularExpression("^[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}$")
                    .match(buildDate())
                    .hasMatch());
    }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
