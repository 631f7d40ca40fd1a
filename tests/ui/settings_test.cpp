// The settings panel: what each user choice and each by-value selection does
// to the boxes and to the numbers the rest of the program reads.
#include "session/option_tables.h"
#include "ui/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

namespace {

// Works the panel's combo boxes and reads its getters back, so the row shown and the number stored
// are checked together. The three item boxes change meaning with the system: mapper, ROM size and
// save size for GB/GBC, but ROM size, save type and save size for GBA. activate() plays a user's
// pick, while the ByValue setters select from a number as a program would. Boxes are looked up by
// object name, and a name the panel does not have gives null.
QComboBox *box(Settings &panel, const char *name) {
    return panel.findChild<QComboBox *>(QLatin1String(name));
}

QStringList rows(QComboBox *combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// What the list popup does when the user picks a row (even the current one).
void activate(QComboBox *combo, int row) {
    // setCurrentIndex() does not emit activated, which Qt keeps for the user's own choice, so the
    // signal is sent by hand. The index is set first so that a slot reading the box finds the new
    // row.
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

struct Shown {
    QString item1, item2, item3;
};

Shown shown(Settings &panel) {
    return {box(panel, "itemBox1")->currentText(), box(panel, "itemBox2")->currentText(),
            box(panel, "itemBox3")->currentText()};
}

} // namespace

// Each test builds its own Settings, so no choice carries over from one test or data row to the
// next.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void startsAtGbDefaults() {
        Settings panel;
        QCOMPARE(box(panel, "sysTypeBox")->currentText(), QStringLiteral("GB/GBC"));
        QCOMPARE(shown(panel).item1, QStringLiteral("MBC5"));
        QCOMPARE(shown(panel).item2, QStringLiteral("256 Kbit"));
        QCOMPARE(shown(panel).item3, QStringLiteral("512 B"));
        QCOMPARE(panel.getSysType(), 0);
        QCOMPARE(panel.getMbcType(), 4);
        QCOMPARE(panel.getMbcScript(), QStringLiteral("gb_mbc5.nut"));
        // ROM sizes are shown in bits but stored in bytes: 256 Kbit is 256 * 1024 / 8 = 32768.
        QCOMPARE(panel.getGbRomSize(), 32768);
        QCOMPARE(panel.getGbRamSize(), 512);
        QCOMPARE(panel.getCheckType(), false);
        QCOMPARE(rows(box(panel, "itemBox1")).size(), 7);
        QCOMPARE(rows(box(panel, "itemBox2")).size(), 9);
        QCOMPARE(rows(box(panel, "itemBox3")),
                 (QStringList{"512 B", "8 K", "32 K", "64 K", "128 K"}));
    }

    void switchingSystemRebuildsAndResets() {
        Settings panel;
        // Moves all three boxes off their defaults, so the switches below have something to reset.
        activate(box(panel, "itemBox1"), 1); // MBC1
        activate(box(panel, "itemBox2"), 5); // 8 Mbit
        activate(box(panel, "itemBox3"), 2); // 32 K
        QCOMPARE(panel.getMbcType(), 1);
        // 8 Mbit is 8 * 1024 * 1024 / 8 = 1048576 bytes.
        QCOMPARE(panel.getGbRomSize(), 1048576);
        QCOMPARE(panel.getGbRamSize(), 32768);

        activate(box(panel, "sysTypeBox"), 1);
        QCOMPARE(panel.getSysType(), 1);
        QCOMPARE(panel.findChild<QLabel *>("label1")->text(), QStringLiteral("ROM SIZE:"));
        QCOMPARE(panel.findChild<QLabel *>("label2")->text(), QStringLiteral("RAM TYPE:"));
        QCOMPARE(rows(box(panel, "itemBox2")), (QStringList{"SRAM", "FLASH", "EEP"}));
        QCOMPARE(shown(panel).item1, QStringLiteral("8 Mb"));
        QCOMPARE(shown(panel).item3, QStringLiteral("32 K"));
        QCOMPARE(panel.getGbaRomSize(), 1048576);
        QCOMPARE(panel.getGbaRamType(), 0);
        QCOMPARE(panel.getGbaRamSize(), 32768);

        // Choosing the shown system again still rebuilds it at its defaults.
        activate(box(panel, "sysTypeBox"), 0);
        // Without a changed ROM size here, picking GB/GBC again could do nothing and the checks
        // would still pass.
        activate(box(panel, "itemBox2"), 3);
        activate(box(panel, "sysTypeBox"), 0);
        QCOMPARE(panel.findChild<QLabel *>("label1")->text(), QStringLiteral("MBC TYPE:"));
        QCOMPARE(shown(panel).item1, QStringLiteral("MBC5"));
        QCOMPARE(shown(panel).item2, QStringLiteral("256 Kbit"));
        QCOMPARE(shown(panel).item3, QStringLiteral("512 B"));
        QCOMPARE(panel.getMbcType(), 4);
        QCOMPARE(panel.getGbRomSize(), 32768);
        QCOMPARE(panel.getGbRamSize(), 512);
    }

    void saveTypeRefillsSaveSizes_data() {
        QTest::addColumn<int>("typeRow");
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<int>("firstSize");
        QTest::addColumn<int>("secondSize");
        // The two numbers are the byte values of the two rows, such as 64 K = 65536. SRAM is the
        // type a GBA panel starts with, so this row also shows that picking the current type again
        // refills the sizes.
        QTest::newRow("SRAM") << 0 << QStringList{"32 K", "64 K"} << 32768 << 65536;
        QTest::newRow("FLASH") << 1 << QStringList{"64 K", "128 K"} << 65536 << 131072;
        QTest::newRow("EEP") << 2 << QStringList{"512 B", "8 K"} << 512 << 8192;
    }
    void saveTypeRefillsSaveSizes() {
        QFETCH(int, typeRow);
        QFETCH(QStringList, sizes);
        QFETCH(int, firstSize);
        QFETCH(int, secondSize);
        Settings panel;
        activate(box(panel, "sysTypeBox"), 1);
        activate(box(panel, "itemBox3"), 1); // a choice the refill must drop
        activate(box(panel, "itemBox2"), typeRow);
        QCOMPARE(panel.getGbaRamType(), typeRow);
        QCOMPARE(rows(box(panel, "itemBox3")), sizes);
        // Row 1 was chosen before the refill, so row 0 here shows that the list was reset and not
        // just given new texts.
        QCOMPARE(box(panel, "itemBox3")->currentIndex(), 0);
        QCOMPARE(panel.getGbaRamSize(), firstSize);
        activate(box(panel, "itemBox3"), 1);
        QCOMPARE(panel.getGbaRamSize(), secondSize);
    }

    // By-value selection as the Info command uses it: a value no row
    // carries leaves box and number alone.
    void selectByValue_data() {
        QTest::addColumn<int>("system");  // 0 GB/GBC, 1 GBA
        QTest::addColumn<int>("ramType"); // GBA save type set first, -1 none
        QTest::addColumn<int>("item");    // 1, 2 or 3
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expectRow"); // row shown afterwards
        QTest::addColumn<int>("expectValue");

        QTest::newRow("gb mapper TAMA5") << 0 << -1 << 1 << 6 << 6 << 6;
        // No mapper row carries 9, so the box stays on row 4, the MBC5 default.
        QTest::newRow("gb mapper unknown") << 0 << -1 << 1 << 9 << 4 << 4;
        QTest::newRow("gb rom 8 Mbit") << 0 << -1 << 2 << 1048576 << 5 << 1048576;
        // 3 MiB lies between the listed sizes; it is not rounded to a neighbour, and the default
        // 32768 stays.
        QTest::newRow("gb rom 3 MiB") << 0 << -1 << 2 << 3145728 << 0 << 32768;
        QTest::newRow("gb ram 32 K") << 0 << -1 << 3 << 32768 << 2 << 32768;
        QTest::newRow("gb ram 2 K") << 0 << -1 << 3 << 2048 << 0 << 512;
        // Zero has no row either, so a cartridge without save memory leaves 512 B selected.
        QTest::newRow("gb ram 0") << 0 << -1 << 3 << 0 << 0 << 512;
        QTest::newRow("gba rom 64 Mb") << 1 << -1 << 1 << 8388608 << 3 << 8388608;
        QTest::newRow("gba rom 3 MiB") << 1 << -1 << 1 << 3145728 << 0 << 1048576;
        QTest::newRow("gba type EEP") << 1 << -1 << 2 << 2 << 2 << 2;
        QTest::newRow("gba type 7") << 1 << -1 << 2 << 7 << 0 << 0;
        // 128 K is in the FLASH list but not in the SRAM one, so with SRAM set nothing matches and
        // 32 K stays.
        QTest::newRow("gba sram 128 K") << 1 << 0 << 3 << 131072 << 0 << 32768;
        // The row depends on the save type: 65536 is row 0 for FLASH but would be row 1 for SRAM.
        QTest::newRow("gba flash 64 K") << 1 << 1 << 3 << 65536 << 0 << 65536;
        QTest::newRow("gba flash 128 K") << 1 << 1 << 3 << 131072 << 1 << 131072;
        QTest::newRow("gba eep 8 K") << 1 << 2 << 3 << 8192 << 1 << 8192;
        QTest::newRow("gba eep 0") << 1 << 2 << 3 << 0 << 0 << 512;
    }
    void selectByValue() {
        QFETCH(int, system);
        QFETCH(int, ramType);
        QFETCH(int, item);
        QFETCH(int, value);
        QFETCH(int, expectRow);
        QFETCH(int, expectValue);
        Settings panel;
        // The order matters: the system decides what the boxes hold, and the save type then
        // refills itemBox3, so both must be set before the value under test is selected.
        panel.selectSysType(system);
        QCOMPARE(box(panel, "sysTypeBox")->currentIndex(), system);
        // -1 leaves the save type at its default.
        if (ramType >= 0)
            panel.setItem2ByValue(ramType);

        // The null at index 0 lets item, counted from 1, be used as the index directly.
        const char *names[] = {nullptr, "itemBox1", "itemBox2", "itemBox3"};
        switch (item) {
        case 1:
            panel.setItem1ByValue(value);
            break;
        case 2:
            panel.setItem2ByValue(value);
            break;
        default:
            panel.setItem3ByValue(value);
            break;
        }
        QCOMPARE(box(panel, names[item])->currentIndex(), expectRow);
        // Picks the getter for this system and item. Checking it beside the row catches a
        // selection that moves the box without the number, or the number without the box.
        int stored = 0;
        if (system == 0)
            stored = item == 1   ? panel.getMbcType()
                     : item == 2 ? panel.getGbRomSize()
                                 : panel.getGbRamSize();
        else
            stored = item == 1   ? panel.getGbaRomSize()
                     : item == 2 ? panel.getGbaRamType()
                                 : panel.getGbaRamSize();
        QCOMPARE(stored, expectValue);
    }

    void mapperRowNamesItsScript() {
        Settings panel;
        panel.setItem1ByValue(6);
        QCOMPARE(shown(panel).item1, QStringLiteral("TAMA5"));
        QCOMPARE(panel.getMbcScript(), QStringLiteral("gb_tama5.nut"));
        // Goes through the program's own table, so an added mapper is covered without a change
        // here. The box index (row.row) and the mapper number (row.value) are separate columns and
        // are not assumed equal.
        for (const MapperEntry &row : MapperTable) {
            activate(box(panel, "itemBox1"), row.row);
            QCOMPARE(panel.getMbcType(), row.value);
            QCOMPARE(panel.getMbcScript(), QString::fromLatin1(row.script));
        }
    }

    void verifyBoxAndItsState() {
        Settings panel;
        auto *check = panel.findChild<QCheckBox *>("verifyBox");
        check->setChecked(true);
        QCOMPARE(panel.getCheckType(), true);
        activate(box(panel, "sysTypeBox"), 1); // kept across system changes
        QCOMPARE(check->isChecked(), true);
        QCOMPARE(panel.getCheckType(), true);
        // Partially checked must count as off. The value was true just before, so the false below
        // comes from this change.
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
        QCOMPARE(panel.getCheckType(), false);
        check->setChecked(false);
        QCOMPARE(panel.getCheckType(), false);
    }
};

// Creates the application object that widgets need, then runs the tests in the order they are
// declared.
QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
