// One cartridge operation, run from start to end on a thread of its own.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <vector>

// 4 for GBA plus the kind; odd codes move a file into the cartridge.
enum OperationCode : int {
    OpGbDumpRom = 0,
    OpGbFlashRom = 1,
    OpGbDumpSave = 2,
    OpGbWriteSave = 3,
    OpGbaDumpRom = 4,
    OpGbaFlashRom = 5,
    OpGbaDumpSave = 6,
    OpGbaWriteSave = 7,
};

class FamicomThread : public QThread {
    Q_OBJECT

public:
    explicit FamicomThread(QObject *parent = nullptr);

    // Read by the erase waits once a second; written from the UI thread.
    std::atomic<int> cancelFlag{0};
    QString fileName;
    QString scriptPath;
    int operation = OpGbDumpRom;
    int romSize = 0;
    int ramSize = 0;
    int gbaRamType = 0;
    int flash16Bit = 0;
    int transferred = 0;
    bool verify = false;
    std::vector<uint8_t> buffer;

signals:
    void log(QString text);
    void set_progress(int ile, int max);
    void error(int err);

public slots:
    void canceled();

protected:
    void run() override;
};
