// The "About" page: what the program is for, the libraries it stands on,
// the maker's notice and links.
#pragma once

#include <QWidget>

class TabAbout : public QWidget {
    Q_OBJECT

public:
    explicit TabAbout(QWidget *parent = nullptr);
};
