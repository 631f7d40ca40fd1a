// The "Update" page: instructions, the update button, a log view and a
// progress bar, with one UpdateThread reused for every press.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class Console;
class QProgressBar;
class QPushButton;
class UpdateThread;

class FirmwareUpdateTab : public QWidget {
    Q_OBJECT

public:
    explicit FirmwareUpdateTab(QWidget *parent = nullptr);
    ~FirmwareUpdateTab() override;

    Console *console() const { return logView; }
    UpdateThread *worker() const { return thread.get(); }

public slots:
    void push_update();
    void info(const QString &text);
    void setEnabledButtons(bool stan);
    void setProgress(int ile, int max);
    void print_error(int err);

private:
    Console *logView = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *updateButton = nullptr;
    std::unique_ptr<UpdateThread> thread;
};
