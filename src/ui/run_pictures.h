// The pictures a finished run leaves, in a small window of their own beside
// the main window: the boot preview of a ROM dump, and an "Export photos…"
// action once a camera cartridge's save has been read. A window of its own,
// so that the main tab's log keeps its size whatever a run leaves behind. It
// only listens to the worker's end of run; the run itself never waits for a
// picture.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class FamicomThread;
class QComboBox;
class QLabel;
class QPushButton;
class QThread;

class RunPictures : public QWidget {
    Q_OBJECT

public:
    using LogLine = std::function<void(const QString &)>;
    // Another command is starting: a preview still being made belongs to
    // the run before it and must not log into this one.
    void forgetRun();
    RunPictures(FamicomThread &worker, LogLine log, QWidget *parent = nullptr);
    // Waits for a preview still running: its thread must not outlive us.
    ~RunPictures() override;

    // Asks for the folder the photos go to; empty when cancelled. Left empty,
    // the toolkit's folder dialog is shown; tests answer here instead.
    std::function<QString()> folderDialog;

    // Where the window goes when the screen has no room beside the main
    // window: over this widget's top right corner (the log view).
    QWidget *crowdedArea = nullptr;

    // The last boot preview shown (null before the first ROM dump).
    QImage previewFrame() const { return frame; }

signals:
    // A boot preview was made and shown (or found to show nothing).
    void previewDone();

private slots:
    void runEnded(int err);
    void exportPhotos();

private:
    void startPreview(const QString &romPath);
    // Shown, without taking the focus, beside the main window where the
    // screen has room for it, else inside the screen; hidden when it holds
    // nothing.
    void showOrHide();
    void showPreview(const QImage &image, bool showsGame, const QString &error);

    FamicomThread &worker;
    LogLine log;
    QLabel *previewLabel = nullptr;
    QPushButton *exportButton = nullptr;
    QComboBox *scaleBox = nullptr;
    QString cameraSave;
    QImage frame;
    std::unique_ptr<QThread> previewThread;
    // Counts the runs started; a preview belongs to the run it was made
    // after and is dropped once another run has begun.
    int runNumber = 0;
};
