#include "e2e_support.h"

#include <QMetaObject>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#ifndef KAVO_MAPPER_DIR
#error "KAVO_MAPPER_DIR must name the mapper directory of the build"
#endif

namespace e2e {

std::string mapperPath(const std::string &script) {
    return std::string(KAVO_MAPPER_DIR) + "/" + script;
}

WorkerProbe::WorkerProbe(FamicomThread &worker) : worker_(worker) {
    QObject::connect(
        &worker, &FamicomThread::log, &worker,
        [this](const QString &text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_ << text;
        },
        Qt::DirectConnection);
    QObject::connect(
        &worker, &FamicomThread::error, &worker,
        [this](int err) {
            std::lock_guard<std::mutex> lock(mutex_);
            outcomes_.push_back(err);
        },
        Qt::DirectConnection);
}

bool WorkerProbe::run() {
    start();
    return finish();
}

void WorkerProbe::start() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
        outcomes_.clear();
    }
    worker_.start();
}

bool WorkerProbe::finish() {
    worker_.wait();
    std::lock_guard<std::mutex> lock(mutex_);
    return outcomes_.size() == 1 && outcomes_.front() == 1;
}

QStringList WorkerProbe::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool WorkerProbe::waitForLine(const QString &text, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (lines().contains(text))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int WorkerProbe::outcomes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(outcomes_.size());
}

std::string WorkerProbe::text() const {
    return lines().join(QStringLiteral("\n")).toStdString();
}

void prepare(FamicomThread &worker, int operation, const std::string &script,
             const std::string &fileName, int romSize, int ramSize) {
    worker.operation = operation;
    worker.scriptPath = QString::fromStdString(mapperPath(script));
    worker.fileName = QString::fromStdString(fileName);
    worker.romSize = romSize;
    worker.ramSize = ramSize;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavo-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

bool fileExists(const std::string &path) {
    return std::filesystem::exists(path);
}

} // namespace e2e
