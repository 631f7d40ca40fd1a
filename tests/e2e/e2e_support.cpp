/*
 * Drives one worker run from the test thread: prepare() fills in the settings, start() launches
 * the worker, and finish() joins it and judges the outcomes recorded. The erase wait runs on a
 * simulated clock, so long polls cost little real time. File and backup helpers let tests check
 * what a run left behind.
 */
#include "e2e_support.h"

#include "worker/save_vault.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#ifndef KAVO_MAPPER_DIR
#error "KAVO_MAPPER_DIR must name the mapper directory of the build"
#endif

namespace e2e {

std::string mapperPath(const std::string &script) {
    return std::string(KAVO_MAPPER_DIR) + "/" + script;
}

WorkerProbe::WorkerProbe(FamicomThread &worker) : worker_(worker), recorder_(worker) {}

bool WorkerProbe::run() {
    start();
    return finish();
}

void WorkerProbe::start() {
    // Cleared before the thread starts, so a second run on the same probe is judged by its own
    // signals alone.
    recorder_.clear();
    worker_.start();
}

bool WorkerProbe::finish() {
    worker_.wait();
    // Exactly one outcome, of value 1: none, a 0, or a second one makes the run fail.
    return recorder_.errors() == std::vector<int>{1};
}

QStringList WorkerProbe::lines() const {
    return recorder_.lines();
}

bool WorkerProbe::waitForLine(const QString &text, int timeoutMs) const {
    return recorder_.waitForLine(text, timeoutMs);
}

int WorkerProbe::outcomes() const {
    return recorder_.errorCount();
}

std::string WorkerProbe::text() const {
    return lines().join(QStringLiteral("\n")).toStdString();
}

WaitClock pacedWaitClock() {
    // Shared by both lambdas, so a sleep through one moves the time the other reads.
    const auto now =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    return {[now] { return *now; },
            [now](std::chrono::milliseconds span) {
                // A 1000 ms wait sleeps 20 ms but advances the clock by 1000; a 5 ms wait sleeps
                // its full 5.
                std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(span, kPollPause));
                *now += span;
            }};
}

void prepare(FamicomThread &worker, int operation, const std::string &script,
             const std::string &fileName, int romSize, int ramSize) {
    worker.clock = pacedWaitClock();
    worker.operation = operation;
    worker.scriptPath = QString::fromStdString(mapperPath(script));
    worker.fileName = QString::fromStdString(fileName);
    worker.romSize = romSize;
    worker.ramSize = ramSize;
}

TempDir::TempDir() : dir_(root_.path().string()) {
    // With an empty dir_, path("a") would give "/a", at the filesystem root.
    if (dir_.empty())
        throw std::runtime_error("cannot create a temporary directory");
}

bool fileExists(const std::string &path) {
    return std::filesystem::exists(path);
}

std::vector<uint8_t> newestBackup(const QString &cartridgeName) {
    const QVector<StoredBackup> stored =
        listBackups(saveVaultFolder(), backupName(cartridgeName, QString()));
    if (stored.isEmpty())
        return {};
    // Taking the last entry as newest relies on listBackups returning oldest first.
    return testsupport::readBytes(QFile::encodeName(stored.last().path).toStdString());
}

} // namespace e2e
