#include "settings.h"

#include "option_tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

template <typename Row, std::size_t N> void fillBox(QComboBox *box, const Row (&table)[N]) {
    for (const Row &row : table)
        box->addItem(QString::fromLatin1(row.label));
}

template <typename Row, std::size_t N> int rowWithValue(const Row (&table)[N], int value) {
    for (const Row &row : table) {
        if (row.value == value)
            return row.row;
    }
    return -1;
}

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

    fillBox(sysTypeBox, SystemTable);
    sysTypeBox->setCurrentIndex(0);
    verifyAfterWrite = false;
    sysType = SysGb;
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
    connect(verifyBox, &QCheckBox::stateChanged, this, &Settings::setCheck);
}

void Settings::selectSysType(int type) {
    sysType = type;
    updateItems(type);
    sysTypeBox->setCurrentIndex(type);
}

void Settings::setSysType(int type) {
    sysType = type;
    updateItems(type);
}

void Settings::setItem1(int index) {
    if (sysType == SysGb && validRow(MapperTable, index))
        mbcType = MapperTable[index].value;
    else if (sysType == SysGba && validRow(GbaRomSizeTable, index))
        gbaRomSize = GbaRomSizeTable[index].value;
}

void Settings::setItem2(int index) {
    if (sysType == SysGb && validRow(GbRomSizeTable, index)) {
        gbRomSize = GbRomSizeTable[index].value;
    } else if (sysType == SysGba && validRow(GbaRamTypeTable, index)) {
        gbaRamType = GbaRamTypeTable[index].value;
        updateGbaRamSizes(gbaRamType);
    }
}

void Settings::setItem3(int index) {
    if (sysType == SysGb && validRow(GbRamSizeTable, index))
        gbRamSize = GbRamSizeTable[index].value;
    else if (sysType == SysGba && (index == 0 || index == 1))
        gbaRamSize = GbaRamSizeTable[index + gbaRamFirstRow].value;
}

// Qt::Checked is 2; a partly ticked box counts as not ticked.
void Settings::setCheck(int index) {
    verifyAfterWrite = index == Qt::Checked;
}

int Settings::getSysType() {
    return sysType;
}

int Settings::getMbcType() {
    return mbcType;
}

QString Settings::getMbcScript() {
    const int row = itemBox1->currentIndex();
    if (!validRow(MapperTable, row))
        return QString();
    return QString::fromLatin1(MapperTable[row].script);
}

int Settings::getGbRomSize() {
    return gbRomSize;
}

int Settings::getGbRamSize() {
    return gbRamSize;
}

int Settings::getGbaRamType() {
    return gbaRamType;
}

int Settings::getGbaRomSize() {
    return gbaRomSize;
}

int Settings::getGbaRamSize() {
    return gbaRamSize;
}

bool Settings::getCheckType() {
    return verifyAfterWrite;
}

void Settings::updateItems(int type) {
    if (type == SysGb) {
        label1->setText(tr("MBC TYPE:"));
        label2->setText(tr("ROM SIZE:"));
        label3->setText(tr("RAM SIZE:"));
        itemBox1->clear();
        itemBox2->clear();
        itemBox3->clear();
        fillBox(itemBox1, MapperTable);
        itemBox1->setCurrentIndex(4);
        mbcType = 4;
        setItem1ByValue(4);
        fillBox(itemBox2, GbRomSizeTable);
        itemBox2->setCurrentIndex(0);
        gbRomSize = GbRomSizeTable[0].value;
        fillBox(itemBox3, GbRamSizeTable);
        itemBox3->setCurrentIndex(0);
        gbRamSize = GbRamSizeTable[0].value;
    } else if (type == SysGba) {
        label1->setText(tr("ROM SIZE:"));
        label2->setText(tr("RAM TYPE:"));
        label3->setText(tr("RAM SIZE:"));
        itemBox1->clear();
        itemBox2->clear();
        itemBox3->clear();
        fillBox(itemBox1, GbaRomSizeTable);
        itemBox1->setCurrentIndex(0);
        gbaRomSize = GbaRomSizeTable[0].value;
        fillBox(itemBox2, GbaRamTypeTable);
        itemBox2->setCurrentIndex(0);
        gbaRamType = GbaRamTypeTable[0].value;
        updateGbaRamSizes(gbaRamType);
    } else {
        itemBox1->clear();
        itemBox2->clear();
        itemBox3->clear();
    }
}

void Settings::updateGbaRamSizes(int ramType) {
    const int first = gbaRamFirstRowFor(ramType);
    if (first >= 0)
        gbaRamFirstRow = first;
    itemBox3->clear();
    itemBox3->addItem(QString::fromLatin1(GbaRamSizeTable[gbaRamFirstRow].label));
    itemBox3->addItem(QString::fromLatin1(GbaRamSizeTable[gbaRamFirstRow + 1].label));
    itemBox3->setCurrentIndex(0);
    gbaRamSize = GbaRamSizeTable[gbaRamFirstRow].value;
}

void Settings::setItem1ByValue(int value) {
    int row = -1;
    if (sysType == SysGb)
        row = rowWithValue(MapperTable, value);
    else if (sysType == SysGba)
        row = rowWithValue(GbaRomSizeTable, value);
    if (row < 0)
        return;
    itemBox1->setCurrentIndex(row);
    setItem1(row);
}

void Settings::setItem2ByValue(int value) {
    int row = -1;
    if (sysType == SysGb)
        row = rowWithValue(GbRomSizeTable, value);
    else if (sysType == SysGba)
        row = rowWithValue(GbaRamTypeTable, value);
    if (row < 0)
        return;
    itemBox2->setCurrentIndex(row);
    setItem2(row);
}

void Settings::setItem3ByValue(int value) {
    if (sysType == SysGb) {
        const int row = rowWithValue(GbRamSizeTable, value);
        if (row < 0)
            return;
        itemBox3->setCurrentIndex(row);
        gbRamSize = value;
    } else if (sysType == SysGba) {
        for (int listRow = 0; listRow < 2; ++listRow) {
            if (GbaRamSizeTable[gbaRamFirstRow + listRow].value == value) {
                itemBox3->setCurrentIndex(listRow);
                gbaRamSize = value;
                return;
            }
        }
    }
}
