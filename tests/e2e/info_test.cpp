// The Info command against the emulated board: the exact log entries and the
// settings panel it leaves behind, for a GB cartridge, a GBA cartridge found
// in the game table, one that is not, an empty slot and no board at all.
#include "board_mount.h"
#include "cart_builder.h"
#include "ui/console.h"
#include "ui/main_tab.h"
#include "ui/settings.h"

#include <QComboBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(std::vector<uint8_t>)

namespace {

const QString kSeparator = QStringLiteral("<hr><br>");

// The entries a board with the default identification prints first.
QStringList deviceLines() {
    return {QStringLiteral("--Device information--"), QStringLiteral("Driver label: KAVOBOARD"),
            QStringLiteral("Device firmware: KDX_PCB02_FW303"), QStringLiteral("\r\n")};
}

// The log as the same entries appended one by one to a fresh log view would
// show it; comparing the documents keeps rules and blank entries apart.
QString logOf(const QStringList &entries) {
    Console view;
    setupLogView(&view);
    for (const QString &entry : entries)
        appendLog(&view, entry);
    return view.toHtml();
}

QStringList shownChoices(MainTab &tab) {
    QStringList shown;
    for (const char *name : {"sysTypeBox", "itemBox1", "itemBox2", "itemBox3"}) {
        const auto *box = tab.settings()->findChild<QComboBox *>(QLatin1String(name));
        shown << (box ? box->currentText() : QStringLiteral("<no %1>").arg(QLatin1String(name)));
    }
    return shown;
}

// Presses Info on a fresh page whose log holds nothing yet.
void runInfo(MainTab &tab) {
    tab.console()->clear();
    tab.push_info();
}

} // namespace

class InfoTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir.isValid()); }

    void cartridge_data();
    void cartridge();
    void noBoard();

private:
    std::string writeRom(const std::string &name, const std::vector<uint8_t> &rom) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        if (!testcart::writeFile(path, rom))
            throw std::runtime_error("cannot write " + path);
        return path;
    }

    QTemporaryDir dir;
};

void InfoTest::cartridge_data() {
    QTest::addColumn<std::vector<std::string>>("boardArgs"); // "{rom}" is the ROM path
    QTest::addColumn<std::vector<uint8_t>>("rom");
    QTest::addColumn<QStringList>("lines");   // after the device lines
    QTest::addColumn<QStringList>("choices"); // system, boxes 1, 2, 3
    QTest::addColumn<QList<int>>("values");   // the getters of that system
    // How many of `lines` are in the log when the panel first changes; -1:
    // the panel does not change.
    QTest::addColumn<int>("linesBeforePanel");

    auto gbRom = [](uint8_t type, uint8_t romCode, uint8_t ramCode) {
        testcart::GbCartSpec shape;
        shape.cartType = type;
        shape.romSizeCode = romCode;
        shape.ramSizeCode = ramCode;
        return testcart::buildGbRom(shape);
    };
    auto gbaRom = [](const std::string &code) {
        testcart::GbaCartSpec shape;
        shape.gameCode = code;
        shape.romSize = 1u << 20;
        return testcart::buildGbaRom(shape);
    };

    QTest::newRow("GB MBC5 with 32 KB RAM")
        << std::vector<std::string>{"--gb", "{rom}"} << gbRom(0x1B, 0x05, 0x03)
        << QStringList{"--GB/GBC Cartridge information--",
                       "Title: KAVO TEST",
                       "Cart type: ROM+MBC5+RAM+BATT",
                       "ROM Size: 1024KB",
                       "RAM Size: 32KB",
                       kSeparator}
        << QStringList{"GB/GBC", "MBC5", "8 Mbit", "32 K"} << QList<int>{0, 4, 1048576, 32768} << 6;

    // RAM code 0x04 is the 16-bank (128 KB) RAM; taking it for 64 KB would
    // make a save backup stop halfway through the chip.
    QTest::newRow("GB MBC5 with 128 KB RAM")
        << std::vector<std::string>{"--gb", "{rom}"} << gbRom(0x1B, 0x05, 0x04)
        << QStringList{"--GB/GBC Cartridge information--",
                       "Title: KAVO TEST",
                       "Cart type: ROM+MBC5+RAM+BATT",
                       "ROM Size: 1024KB",
                       "RAM Size: 128KB",
                       kSeparator}
        << QStringList{"GB/GBC", "MBC5", "8 Mbit", "128 K"} << QList<int>{0, 4, 1048576, 131072}
        << 6;

    // No RAM: the report says 0 B and the RAM box keeps its first row.
    QTest::newRow("GB MBC1 without RAM")
        << std::vector<std::string>{"--gb", "{rom}"} << gbRom(0x01, 0x02, 0x00)
        << QStringList{"--GB/GBC Cartridge information--",
                       "Title: KAVO TEST",
                       "Cart type: ROM+MBC1",
                       "ROM Size: 128KB",
                       "RAM Size: 0B",
                       kSeparator}
        << QStringList{"GB/GBC", "MBC1", "1 Mbit", "512 B"} << QList<int>{0, 1, 131072, 512} << 6;

    // 2 KB of RAM has no row: the report says the size must be chosen by hand.
    QTest::newRow("GB MBC1 with 2 KB RAM")
        << std::vector<std::string>{"--gb", "{rom}"} << gbRom(0x03, 0x02, 0x01)
        << QStringList{"--GB/GBC Cartridge information--",
                       "Title: KAVO TEST",
                       "Cart type: ROM+MBC1+RAM+BATT",
                       "ROM Size: 128KB",
                       "RAM Size: 2KB",
                       "Warning: the header's RAM size (2 KB, code 0x01) is not offered; choose "
                       "the RAM size by hand.",
                       kSeparator}
        << QStringList{"GB/GBC", "MBC1", "1 Mbit", "512 B"} << QList<int>{0, 1, 131072, 512} << 7;

    QTest::newRow("GBA found in the game table")
        << std::vector<std::string>{"--gba", "{rom}", "--save-type", "eeprom64k"} << gbaRom("BMZP")
        << QStringList{"--GBA Cartridge information--",
                       "Title: Zooo - Action Puzzle Game (Euro)",
                       "Year: 2005",
                       "Publisher: Ignition Entertainment",
                       "ROM Size: 8192KB",
                       "RAM Size: 8KB",
                       kSeparator}
        << QStringList{"GBA", "64 Mb", "EEP", "8 K"} << QList<int>{1, 8388608, 2, 8192} << 6;

    QTest::newRow("GBA not in the game table")
        << std::vector<std::string>{"--gba", "{rom}", "--save-type", "sram"} << gbaRom("KAVE")
        << QStringList{"Detect GBA cartridge, but can not detect detail.", kSeparator}
        << QStringList{"GBA", "8 Mb", "SRAM", "32 K"} << QList<int>{1, 1048576, 0, 32768} << 1;

    // Neither logo: hints only, the panel keeps its start-up choices.
    QTest::newRow("empty slot") << std::vector<std::string>{"--empty"} << std::vector<uint8_t>{}
                                << QStringList{"Can not auto detect cartridge information.",
                                               "Maybe no insert cart or it's a black cart.",
                                               "Also try:",
                                               " 1.Turn off anti-virus software.",
                                               " 2.Damaged or Dirty.",
                                               " 3.Switch correct volte on dump board.",
                                               " 4.Try again.",
                                               kSeparator}
                                << QStringList{"GB/GBC", "MBC5", "256 Kbit", "512 B"}
                                << QList<int>{0, 4, 32768, 512} << -1;
}

void InfoTest::cartridge() {
    QFETCH(std::vector<std::string>, boardArgs);
    QFETCH(std::vector<uint8_t>, rom);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, choices);
    QFETCH(QList<int>, values);
    QFETCH(int, linesBeforePanel);

    std::unique_ptr<testcart::BoardMount> board;
    try {
        for (std::string &arg : boardArgs) {
            if (arg == "{rom}")
                arg = writeRom("cart.rom", rom);
        }
        board = std::make_unique<testcart::BoardMount>(boardArgs);
        board->setDrivesEnv();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }

    MainTab tab;
    // The panel follows the findings at a fixed point of the report: after the
    // GB/GBC rule, before the GBA rule, between the "no detail" line and its
    // rule. Every switch refills option box 1, so its first change marks it.
    QString logAtPanelChange;
    bool panelChanged = false;
    auto *box1 = tab.settings()->findChild<QComboBox *>(QStringLiteral("itemBox1"));
    QVERIFY(box1);
    connect(box1, QOverload<int>::of(&QComboBox::currentIndexChanged), &tab, [&] {
        if (!panelChanged)
            logAtPanelChange = tab.console()->toHtml();
        panelChanged = true;
    });
    runInfo(tab);

    QCOMPARE(panelChanged, linesBeforePanel >= 0);
    if (panelChanged)
        QVERIFY2(logAtPanelChange == logOf(deviceLines() + lines.mid(0, linesBeforePanel)),
                 qPrintable(logAtPanelChange));

    const QString shown = tab.console()->toPlainText();
    QVERIFY2(tab.console()->toHtml() == logOf(deviceLines() + lines), qPrintable(shown));
    QCOMPARE(shownChoices(tab), choices);
    Settings *panel = tab.settings();
    QCOMPARE(panel->getSysType(), values[0]);
    if (values[0] == 0) {
        QCOMPARE(panel->getMbcType(), values[1]);
        QCOMPARE(panel->getGbRomSize(), values[2]);
        QCOMPARE(panel->getGbRamSize(), values[3]);
    } else {
        QCOMPARE(panel->getGbaRomSize(), values[1]);
        QCOMPARE(panel->getGbaRamType(), values[2]);
        QCOMPARE(panel->getGbaRamSize(), values[3]);
    }

    const std::string problem = board->unmount();
    QVERIFY2(problem.empty(), problem.c_str());
}

// A removable drive that is not the board: one entry and nothing else.
void InfoTest::noBoard() {
    const QString drive = QStringLiteral("E=") + dir.path();
    qputenv("KAVO_DRIVES", drive.toLocal8Bit());

    MainTab tab;
    runInfo(tab);

    QVERIFY2(tab.console()->toHtml() == logOf({QStringLiteral("Can not found dump device.")}),
             qPrintable(tab.console()->toPlainText()));
    QCOMPARE(shownChoices(tab), (QStringList{"GB/GBC", "MBC5", "256 Kbit", "512 B"}));
}

QTEST_MAIN(InfoTest)
#include "info_test.moc"
