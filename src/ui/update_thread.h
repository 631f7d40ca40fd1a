// The Update tab's worker. This program carries no firmware image and has no
// way to send one: a run touches no board, says so, and reports failure, so
// that no press ever reads as a successful update.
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
