// The panel in which the user states what cartridge is inserted. Its choices
// are kept as plain numbers from the option tables.
#pragma once

#include "session/panel_choices.h"

#include <QGroupBox>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;

class Settings : public QGroupBox {
    Q_OBJECT

public:
    explicit Settings(QWidget *parent = nullptr);

    // Used by the Info command: select the system (rebuilding the boxes) or
    // the row carrying a value; a value no row carries changes nothing.
    void selectSysType(int type);
    void setItem1ByValue(int value);
    void setItem2ByValue(int value);
    void setItem3ByValue(int value);

    // The choices as plain numbers, for the commands' preparation.
    const PanelChoices &panelChoices() const { return choices; }

public slots:
    void setSysType(int type);
    void setItem2(int index);
    void setItem1(int index);
    void setItem3(int index);
    void setCheck(int index);
    int getSysType();
    int getMbcType();
    QString getMbcScript();
    int getGbRomSize();
    int getGbRamSize();
    int getGbaRamType();
    int getGbaRomSize();
    int getGbaRamSize();
    bool getCheckType();

private:
    void updateItems(int type);
    void showGbaRamSizes();

    QLabel *sysTypeCaption = nullptr;
    QLabel *label1 = nullptr;
    QLabel *label2 = nullptr;
    QLabel *label3 = nullptr;
    QComboBox *sysTypeBox = nullptr;
    QComboBox *itemBox1 = nullptr;
    QComboBox *itemBox2 = nullptr;
    QComboBox *itemBox3 = nullptr;
    QCheckBox *verifyBox = nullptr;

    // What the boxes show, as numbers; every change goes through its rules.
    PanelChoices choices;
};
