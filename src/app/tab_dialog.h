// The program's one window: the "GB", "Update" and "About" pages in a tab
// widget, titled with the build date.
#pragma once

#include <QDialog>
#include <QVector>
#include <functional>

class FirmwareUpdateTab;
class MainTab;
class QTabWidget;
class QThread;
class TabAbout;

class TabDialog : public QDialog {
    Q_OBJECT

public:
    // Asked when the user closes the window while an operation runs; true
    // means "stop it and close".
    using CloseQuestion = std::function<bool(QWidget *parent)>;

    explicit TabDialog(QWidget *parent = nullptr);

    MainTab *mainTab() const { return mainPage; }
    FirmwareUpdateTab *updateTab() const { return updatePage; }
    QTabWidget *tabs() const { return tabWidget; }

    void setCloseQuestion(CloseQuestion question) { closeQuestion = std::move(question); }
    // The text of the question asked by default: what closing does, and
    // first, during a write or an erase, what the cartridge will hold.
    QString closeQuestionText() const;
    // A worker the window waits for before it closes; cancel (may be empty)
    // asks it to stop early.
    void watchWorker(QThread *worker, std::function<void()> cancel);

    // Closing by the close button or Escape lands here. While a worker runs
    // the window asks first, and closes only once every worker has ended:
    // a run cut short could leave a half-programmed chip.
    void reject() override;

private:
    struct Watched {
        QThread *worker;
        std::function<void()> cancel;
    };

    bool anyWorkerRunning() const;
    void workerEnded(QThread *worker);

    QTabWidget *tabWidget = nullptr;
    MainTab *mainPage = nullptr;
    FirmwareUpdateTab *updatePage = nullptr;
    TabAbout *aboutPage = nullptr;
    QVector<Watched> watched;
    CloseQuestion closeQuestion;
    bool closePending = false;
};
