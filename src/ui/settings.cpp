/*
 * Keeps a system box, three lists and a check box in step with one PanelChoices object. A pick by
 * the user arrives through activated() as a row number and is handed to choices; the ByValue
 * methods go the other way, asking choices which row carries a value and then moving the list.
 * updateItems() refills the lists for a system, since the same three stand for different things on
 * GB and GBA. The getters read choices, except getMbcScript(), which reads the first list's row.
 */
#include "ui/settings.h"

#include "session/option_tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// N is deduced from the array's type, so a table has to be passed as an array, not as a pointer.
// Rows are added in table order, which makes a list's row the table's index.
template <typename Row, std::size_t N> void fillBox(QComboBox *box, const Row (&table)[N]) {
    for (const Row &row : table)
        box->addItem(QString::fromLatin1(row.label));
}

// An empty QComboBox reports row -1, which the first test turns away.
template <typename Row, std::size_t N> bool validRow(const Row (&)[N], int index) {
    return index >= 0 && index < static_cast<int>(N);
}

} // namespace

Settings::Settings(QWidget *parent) : QGroupBox(parent) {
    setTitle(tr("Settings"));

    sysTypeCaption = new QLabel(tr("SYS TYPE:"), this);
    label1 = new QLabel(tr("MBC TYPE:"), this);
    label2 = new QLabel(tr("ROM SIZE:"), this);
    label3 = new QLabel(tr("RAM SIZE:"), this);
    sysTypeBox = new QComboBox(this);
    itemBox1 = new QComboBox(this);
    itemBox2 = new QComboBox(this);
    itemBox3 = new QComboBox(this);
    verifyBox = new QCheckBox(tr("Verify the data after writing"), this);

    // Names let tests and accessibility tools find the lists.
    sysTypeBox->setObjectName(QStringLiteral("sysTypeBox"));
    itemBox1->setObjectName(QStringLiteral("itemBox1"));
    itemBox2->setObjectName(QStringLiteral("itemBox2"));
    itemBox3->setObjectName(QStringLiteral("itemBox3"));
    verifyBox->setObjectName(QStringLiteral("verifyBox"));
    label1->setObjectName(QStringLiteral("label1"));
    label2->setObjectName(QStringLiteral("label2"));
    label3->setObjectName(QStringLiteral("label3"));

    // A row of this box is passed on as the system's number, so SystemTable's order has to agree
    // with SysGb and SysGba.
    fillBox(sysTypeBox, SystemTable);
    sysTypeBox->setCurrentIndex(0);
    updateItems(SysGb);

    auto *captions = new QVBoxLayout;
    captions->addWidget(sysTypeCaption);
    captions->addWidget(label1);
    captions->addWidget(label2);
    captions->addWidget(label3);
    auto *lists = new QVBoxLayout;
    lists->addWidget(sysTypeBox);
    lists->addWidget(itemBox1);
    lists->addWidget(itemBox2);
    lists->addWidget(itemBox3);
    auto *row = new QHBoxLayout;
    row->addLayout(captions);
    row->addLayout(lists);
    auto *checks = new QVBoxLayout;
    checks->addWidget(verifyBox);
    auto *outer = new QVBoxLayout;
    outer->addLayout(row);
    outer->addLayout(checks);
    setLayout(outer);

    // Only user activation reaches the slots; programmatic selection does not.
    connect(sysTypeBox, QOverload<int>::of(&QComboBox::activated), this, &Settings::setSysType);
    connect(itemBox1, QOverload<int>::of(&QComboBox::activated), this, &Settings::setItem1);
    connect(itemBox2, QOverload<int>::of(&QComboBox::activated), this, &Settings::setItem2);
    connect(itemBox3, QOverload<int>::of(&QComboBox::activated), this, &Settings::setItem3);
    // stateChanged, unlike activated, is also emitted when code changes the tick.
    connect(verifyBox, &QCheckBox::stateChanged, this, &Settings::setCheck);
}

// setCurrentIndex() does not emit activated, so the lists are refilled here directly, and only
// once.
void Settings::selectSysType(int type) {
    updateItems(type);
    sysTypeBox->setCurrentIndex(type);
}

void Settings::setSysType(int type) {
    updateItems(type);
}

void Settings::setItem1(int index) {
    choices.setItem1(index);
}

// A new save type on GBA brings its own pair of sizes, so the third list is rebuilt; on GB the ROM
// size leaves the RAM sizes as they are.
void Settings::setItem2(int index) {
    if (choices.setItem2(index) && choices.sysType == SysGba)
        showGbaRamSizes();
}

void Settings::setItem3(int index) {
    choices.setItem3(index);
}

// Qt::Checked is 2; a partly ticked box counts as not ticked.
void Settings::setCheck(int index) {
    choices.verifyAfterWrite = index == Qt::Checked;
}

int Settings::getSysType() {
    return choices.sysType;
}

int Settings::getMbcType() {
    return choices.mbcType;
}

// The row is taken as a MapperTable index, which fits while the first list holds the mappers, that
// is on GB; on GBA the same list holds ROM sizes.
QString Settings::getMbcScript() {
    const int row = itemBox1->currentIndex();
    if (!validRow(MapperTable, row))
        return QString();
    return QString::fromLatin1(MapperTable[row].script);
}

int Settings::getGbRomSize() {
    return choices.gbRomSize;
}

int Settings::getGbRamSize() {
    return choices.gbRamSize;
}

int Settings::getGbaRamType() {
    return choices.gbaRamType;
}

int Settings::getGbaRomSize() {
    return choices.gbaRomSize;
}

int Settings::getGbaRamSize() {
    return choices.gbaRamSize;
}

bool Settings::getCheckType() {
    return choices.verifyAfterWrite;
}

// Every switch of the system, by the user or by Info, rebuilds the boxes and
// resets that system's choices; another value only empties the boxes.
void Settings::updateItems(int type) {
    // choices is switched first, because showGbaRamSizes() below reads gbaRamFirstRow from it.
    choices.selectSysType(type);
    itemBox1->clear();
    itemBox2->clear();
    itemBox3->clear();
    if (type == SysGb) {
        label1->setText(tr("MBC TYPE:"));
        label2->setText(tr("ROM SIZE:"));
        label3->setText(tr("RAM SIZE:"));
        fillBox(itemBox1, MapperTable);
        itemBox1->setCurrentIndex(kPresetMapper.row);
        // choices learns the preset by its value, and the list follows to the row found for it; a
        // value without a row would leave the list on the row set just above.
        setItem1ByValue(kPresetMapper.value);
        fillBox(itemBox2, GbRomSizeTable);
        itemBox2->setCurrentIndex(0);
        fillBox(itemBox3, GbRamSizeTable);
        itemBox3->setCurrentIndex(0);
    } else if (type == SysGba) {
        label1->setText(tr("ROM SIZE:"));
        label2->setText(tr("RAM TYPE:"));
        label3->setText(tr("RAM SIZE:"));
        fillBox(itemBox1, GbaRomSizeTable);
        itemBox1->setCurrentIndex(0);
        fillBox(itemBox2, GbaRamTypeTable);
        itemBox2->setCurrentIndex(0);
        showGbaRamSizes();
    }
}

// The save size box: the two sizes of the chosen save type, the first shown.
void Settings::showGbaRamSizes() {
    itemBox3->clear();
    // gbaRamFirstRow is the first of two neighbouring rows: if it is 2, rows 2 and 3 are shown.
    itemBox3->addItem(QString::fromLatin1(GbaRamSizeTable[choices.gbaRamFirstRow].label));
    itemBox3->addItem(QString::fromLatin1(GbaRamSizeTable[choices.gbaRamFirstRow + 1].label));
    itemBox3->setCurrentIndex(0);
}

void Settings::setItem1ByValue(int value) {
    const int row = choices.setItem1ByValue(value);
    if (row >= 0)
        itemBox1->setCurrentIndex(row);
}

void Settings::setItem2ByValue(int value) {
    const int row = choices.setItem2ByValue(value);
    if (row < 0)
        return;
    itemBox2->setCurrentIndex(row);
    if (choices.sysType == SysGba)
        showGbaRamSizes();
}

void Settings::setItem3ByValue(int value) {
    const int row = choices.setItem3ByValue(value);
    if (row >= 0)
        itemBox3->setCurrentIndex(row);
}
