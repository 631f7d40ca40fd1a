// The Info command against the emulated board: the exact log entries and the
// settings panel it leaves behind, for a GB cartridge, a GBA cartridge found
// in the game table, one that is not (measured), an empty slot and no board
// at all. One table, two boards: mounted through FUSE (cartridge) and held in
// memory under the device layer (cartridgeInMemory, fast).
#include "board_mount.h"
#include "cart_builder.h"
#include "memory_board.h"
#include "ui/console.h"
#include "ui/main_tab.h"
#include "ui/settings.h"

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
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
const QString kSaveNotRead = QStringLiteral(
    "Save type not found by reading: an erased EEPROM, SRAM and FLASH read alike; choose the save "
    "type by hand (kavo-cli probe-save measures it by writing one save byte and putting it back).");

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
    void cartridge() { checkInfo(Board::Fuse); }
    void cartridgeInMemory_data() { cartridge_data(); }
    void cartridgeInMemory() { checkInfo(Board::Memory); }
    void noBoard();
    void unlistedGbaInfoOnlyReads_data();
    void unlistedGbaInfoOnlyReads();

private:
    enum class Board { Fuse, Memory };
    void checkInfo(Board kind);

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
        testcart::GbCartBuild shape;
        shape.cartType = type;
        shape.romSizeCode = romCode;
        shape.ramSizeCode = ramCode;
        return testcart::buildGbRom(shape);
    };
    auto gbaRom = [](const std::string &code, uint32_t romSize = 1u << 20) {
        testcart::GbaCartBuild shape;
        shape.gameCode = code;
        shape.romSize = romSize;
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

    // The panel presets a script that reads these types wrong (and ends in
    // success); the preset stays, a highlighted line names the script that
    // reads them.
    QTest::newRow("GB TAMA5 header")
        << std::vector<std::string>{"--gb", "{rom}"} << gbRom(0xFD, 0x02, 0x00)
        << QStringList{"--GB/GBC Cartridge information--",
                       "Title: KAVO TEST",
                       "Cart type: Bandai TAMA5",
                       "ROM Size: 128KB",
                       "RAM Size: 0B",
                       "Warning: this cartridge type is read by the TAMA5 script (gb_tama5.nut), "
                       "not by the preselected MBC5; choose TAMA5 in MBC TYPE before Dump.",
                       kSeparator}
        << QStringList{"GB/GBC", "MBC5", "1 Mbit", "512 B"} << QList<int>{0, 4, 131072, 512} << 7;
    QTest::newRow("GB HuC1 header")
        << std::vector<std::string>{"--gb", "{rom}"} << gbRom(0xFF, 0x02, 0x03)
        << QStringList{"--GB/GBC Cartridge information--",
                       "Title: KAVO TEST",
                       "Cart type: HuC1+RAM+BATTERY",
                       "ROM Size: 128KB",
                       "RAM Size: 32KB",
                       "Warning: this cartridge type is read by the MBC5 script (gb_mbc5.nut), "
                       "not by the preselected TAMA5; choose MBC5 in MBC TYPE before Dump.",
                       kSeparator}
        << QStringList{"GB/GBC", "TAMA5", "1 Mbit", "32 K"} << QList<int>{0, 6, 131072, 32768} << 7;

    QTest::newRow("GBA found in the game table")
        << std::vector<std::string>{"--gba", "{rom}", "--save-type", "eeprom64k"}
        << gbaRom("BMZP", 8u << 20)
        << QStringList{"--GBA Cartridge information--",
                       "Title: Zooo - Action Puzzle Game (Euro)",
                       "Year: 2005",
                       "Publisher: Ignition Entertainment",
                       "ROM Size: 8192KB",
                       "RAM Size: 8KB",
                       kSeparator}
        << QStringList{"GBA", "64 Mb", "EEP", "8 K"} << QList<int>{1, 8388608, 2, 8192} << 6;

    // A listed game code on a ROM that ends elsewhere: the record may be
    // another game's. The panel still follows the record; a line says so.
    QTest::newRow("GBA listed, ROM of another size")
        << std::vector<std::string>{"--gba", "{rom}", "--save-type", "eeprom64k"} << gbaRom("BMZP")
        << QStringList{"--GBA Cartridge information--",
                       "Title: Zooo - Action Puzzle Game (Euro)",
                       "Year: 2005",
                       "Publisher: Ignition Entertainment",
                       "ROM Size: 8192KB",
                       "RAM Size: 8KB",
                       "Warning: the game list gives 8192KB of ROM for this game code, but "
                       "1024KB were measured; the record may be another game's: check the sizes "
                       "before Dump.",
                       kSeparator}
        << QStringList{"GBA", "64 Mb", "EEP", "8 K"} << QList<int>{1, 8388608, 2, 8192} << 7;

    // Not listed: the GBA defaults; what reading measured is a hint to act on.
    QTest::newRow("GBA not in the game table")
        << std::vector<std::string>{"--gba", "{rom}", "--save-type", "flash128"}
        << gbaRom("KAVE", 4u << 20)
        << QStringList{"Detect GBA cartridge, but can not detect detail.",
                       "ROM size measured: 4 MB; choose 32 Mb in ROM SIZE before Dump.",
                       kSaveNotRead, kSeparator}
        << QStringList{"GBA", "8 Mb", "SRAM", "32 K"} << QList<int>{1, 1048576, 0, 32768} << 3;

    // A game code cut short by zero bytes is contained in serials of listed
    // games ("A" in every "AGB-"); it names none of them.
    QTest::newRow("GBA code cut short by zeros")
        << std::vector<std::string>{"--gba", "{rom}", "--save-type", "sram"}
        << gbaRom(std::string("A\0\0\0", 4))
        << QStringList{"Detect GBA cartridge, but can not detect detail.",
                       "ROM size measured: 1 MB; choose 8 Mb in ROM SIZE before Dump.",
                       kSaveNotRead, kSeparator}
        << QStringList{"GBA", "8 Mb", "SRAM", "32 K"} << QList<int>{1, 1048576, 0, 32768} << 3;

    // Dirty contacts: the header's first read has a bit flipped somewhere, the
    // second is right. The report is the first read's, with one more line.
    const QString kHeaderDiffers = QStringLiteral(
        "Warning: the cartridge header read differently twice: the contacts may be dirty. Clean "
        "them and press Info again before Dump.");
    QTest::newRow("GB header read differently twice")
        << std::vector<std::string>{"--gb", "{rom}", "--flaky-bank", "0:1"}
        << gbRom(0x1B, 0x05, 0x03)
        << QStringList{"--GB/GBC Cartridge information--",
                       "Title: KAVO TEST",
                       "Cart type: ROM+MBC5+RAM+BATT",
                       "ROM Size: 1024KB",
                       "RAM Size: 32KB",
                       kHeaderDiffers,
                       kSeparator}
        << QStringList{"GB/GBC", "MBC5", "8 Mbit", "32 K"} << QList<int>{0, 4, 1048576, 32768} << 7;
    QTest::newRow("GBA header read differently twice")
        << std::vector<std::string>{"--gba",     "{rom}",        "--save-type",
                                    "eeprom64k", "--flaky-bank", "0:1"}
        << gbaRom("BMZP", 8u << 20)
        << QStringList{"--GBA Cartridge information--",
                       "Title: Zooo - Action Puzzle Game (Euro)",
                       "Year: 2005",
                       "Publisher: Ignition Entertainment",
                       "ROM Size: 8192KB",
                       "RAM Size: 8KB",
                       kHeaderDiffers,
                       kSeparator}
        << QStringList{"GBA", "64 Mb", "EEP", "8 K"} << QList<int>{1, 8388608, 2, 8192} << 7;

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

void InfoTest::checkInfo(Board kind) {
    QFETCH(std::vector<std::string>, boardArgs);
    QFETCH(std::vector<uint8_t>, rom);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, choices);
    QFETCH(QList<int>, values);
    QFETCH(int, linesBeforePanel);

    std::unique_ptr<testcart::BoardMount> mounted;
    std::unique_ptr<testsupport::MemoryBoard> inMemory;
    try {
        for (std::string &arg : boardArgs) {
            if (arg == "{rom}")
                arg = writeRom("cart.rom", rom);
        }
        if (kind == Board::Fuse) {
            mounted = std::make_unique<testcart::BoardMount>(boardArgs);
            mounted->setDrivesEnv();
        } else {
            inMemory =
                std::make_unique<testsupport::MemoryBoard>(testsupport::boardFromArgs(boardArgs));
        }
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }

    MainTab tab;
    // The panel follows the findings at a fixed point of the report: after the
    // GB/GBC rule, before the GBA rule, after the "no detail" line and the
    // measured lines, before their rule. Every switch refills option box 1, so its first change
    // marks it.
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
    // A line that asks the user to act stands out as the others do.
    for (const QString &line : lines)
        QCOMPARE(isWarningLine(line), line.startsWith(QLatin1String("Warning: ")));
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

    if (mounted) {
        const std::string problem = mounted->unmount();
        QVERIFY2(problem.empty(), problem.c_str());
    }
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

void InfoTest::unlistedGbaInfoOnlyReads_data() {
    QTest::addColumn<QString>("saveType");
    QTest::addColumn<int>("saveSize");
    QTest::addColumn<QString>("saveLine");
    const QString eeprom = QStringLiteral(
        "Save type measured: EEPROM %1; choose EEP and %2 before Read RAM or Write RAM.");
    QTest::newRow("SRAM") << "sram" << 0x8000 << kSaveNotRead;
    QTest::newRow("FLASH 64 KB") << "flash64" << 0x10000 << kSaveNotRead;
    QTest::newRow("FLASH 128 KB") << "flash128" << 0x20000 << kSaveNotRead;
    QTest::newRow("EEPROM 512 B") << "eeprom4k" << 0x200 << eeprom.arg("512 B", "512 B");
    QTest::newRow("EEPROM 8 KB") << "eeprom64k" << 0x2000 << eeprom.arg("8 KB", "8 K");
}

// Info on a GBA cartridge the game table does not list: the specified line,
// what reading measured as hints, the GBA defaults and the rule. It reads
// only: every frame the board received is a mode switch or a read, and the
// save holds afterwards what it held before.
void InfoTest::unlistedGbaInfoOnlyReads() {
    QFETCH(QString, saveType);
    QFETCH(int, saveSize);
    QFETCH(QString, saveLine);

    testcart::GbaCartBuild shape;
    shape.gameCode = "KAVZ";
    shape.romSize = 2u << 20;
    const std::string rom = writeRom("cart.gba", testcart::buildGbaRom(shape));
    const std::vector<uint8_t> saveBefore =
        testcart::buildSaveImage(static_cast<uint32_t>(saveSize), 7);
    const std::string save = writeRom("cart.sav", saveBefore);
    const std::string frames = dir.filePath("frames.log").toStdString();

    QStringList logged;
    {
        std::unique_ptr<testcart::BoardMount> mounted;
        try {
            mounted = std::make_unique<testcart::BoardMount>(
                std::vector<std::string>{"--gba", rom, "--save-type", saveType.toStdString(),
                                         "--save", save, "--log", frames});
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        mounted->setDrivesEnv();
        MainTab tab;
        runInfo(tab);
        QVERIFY2(tab.console()->toHtml() ==
                     logOf(deviceLines() +
                           QStringList{"Detect GBA cartridge, but can not detect detail.",
                                       "ROM size measured: 2 MB; choose 16 Mb in ROM SIZE "
                                       "before Dump.",
                                       saveLine, kSeparator}),
                 qPrintable(tab.console()->toPlainText()));
        QCOMPARE(shownChoices(tab), (QStringList{"GBA", "8 Mb", "SRAM", "32 K"}));
        const std::string problem = mounted->unmount();
        QVERIFY2(problem.empty(), problem.c_str());
    }

    // What Info may send: mode switches, the ROM window's address and the
    // save memories' reads. Anything else writes to the cartridge.
    const QStringList reads = {"CmdSelectGb",         "CmdGbInit",        "CmdSelectGba",
                               "CmdGbaInit",          "CmdGbaRomAddress", "CmdGbaEeprom4kRead",
                               "CmdGbaEeprom64kRead", "CmdGbaSramRead",   "CmdGbaFlash64Read",
                               "CmdGbaFlash128Read"};
    QFile log(QString::fromStdString(frames));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QRegularExpression frame(QStringLiteral("^frame \\d+: group=\\S+ code=\\S+ (\\S+)"));
    int seen = 0;
    for (const QString &line : QString::fromUtf8(log.readAll()).split('\n')) {
        const QRegularExpressionMatch match = frame.match(line);
        if (!line.startsWith(QLatin1String("frame ")))
            continue;
        ++seen;
        QVERIFY2(match.hasMatch() && reads.contains(match.captured(1)), qPrintable(line));
    }
    QVERIFY(seen > 0);
    QCOMPARE(testcart::readFile(save), saveBefore);
}

QTEST_MAIN(InfoTest)
#include "info_test.moc"
