// The Update tab's worker. This version carries no firmware image: a run
// reports which firmware the board has and changes nothing.
#pragma once

#include <QString>
#include <QThread>

class UpdateThread : public QThread {
    Q_OBJECT

public:
    explicit UpdateThread(QObject *parent = nullptr) : QThread(parent) {}

signals:
    void log(QString text);
    void set_progress(int ile, int max);
    void error(int err);

protected:
    void run() override;
};
