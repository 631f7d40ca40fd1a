#include "script/runner.h"

#include "device/bus_access.h"
#include "device/transfers.h"
#include "script/natives.h"
#include "script/script.h"
#include "worker/famicom_thread.h"

#include <sqstdio.h>

#include <QByteArray>
#include <QObject>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct NativeBinding {
    const char *name;
    SQFUNCTION function;
};

// The natives an operation may use, in binding order; false for an
// operation the scripts cannot carry out. Appended one by one: assigning an
// initializer list trips a false -Wnonnull in GCC 12 at -O2.
bool nativesFor(int operation, std::vector<NativeBinding> &natives) {
    const auto bind = [&natives](std::initializer_list<NativeBinding> list) {
        for (const NativeBinding &binding : list) {
            natives.push_back(binding);
        }
        return true;
    };
    switch (operation) {
    case OpGbDumpRom:
    case OpGbDumpSave:
        return bind({{"cpu_write", nativeCpuWrite}, {"cpu_read", nativeGbCpuRead}});
    case OpGbFlashRom:
        return bind({{"cpu_write", nativeCpuWrite},
                     {"rom_write", nativeRomWrite},
                     {"rom_flash_cfg", nativeRomFlashCfg}});
    case OpGbWriteSave:
        return bind({{"cpu_write", nativeCpuWrite}, {"ram_write", nativeGbRamWrite}});
    case OpGbaDumpRom:
        return bind({{"cpu_read", nativeGbaCpuRead}});
    case OpGbaDumpSave:
        return bind({{"ram_read", nativeRamRead}});
    case OpGbaWriteSave:
        return bind({{"ram_write", nativeGbaRamWrite}, {"ram_erase", nativeRamErase}});
    default:
        return false;
    }
}

// With verification on, the writes also get the read native their script's
// dump entry needs to read the written range back.
void addVerifyNatives(int operation, std::vector<NativeBinding> &natives) {
    switch (operation) {
    case OpGbWriteSave:
    case OpGbFlashRom:
        natives.push_back({"cpu_read", nativeGbCpuRead});
        break;
    case OpGbaWriteSave:
        natives.push_back({"ram_read", nativeRamRead});
        break;
    default:
        break;
    }
}

// Runner texts are translated in the generic object context.
void say(FamicomThread *worker, const QString &text) {
    emit worker->log(text);
}

enum class EraseTarget { GbRom, GbaSave };

// A chip erase gives no completion signal: the only sign is that the
// first byte reads 0xFF. Polls once a second until it does, or until the
// user cancels. A read that fails leaves the probe at 0, never "erased".
bool awaitErase(FamicomThread *worker, EraseTarget target) {
    for (;;) {
        delayMs(1000);
        uint8_t probe[10] = {};
        if (target == EraseTarget::GbRom) {
            busAccess().gbRead(0, probe, 1);
        } else {
            readGbaSram(0, probe, sizeof probe);
        }
        if (probe[0] == 0xFF) {
            return true;
        }
        if (worker->cancelFlag == 1) {
            return false;
        }
    }
}

bool callEntry(HSQUIRRELVM vm, FamicomThread *worker, const char *name, int32_t a, int32_t b) {
    return SQ_SUCCEEDED(callScriptEntry(vm, name, worker, {a, b}));
}

// Reads the range just written back through the script's own dump entry
// into a second buffer and compares. The written data stay in the worker's
// buffer; `transferred` ends as the count of every byte moved, both ways.
bool verifyWritten(HSQUIRRELVM vm, FamicomThread *worker, const char *dumpEntry, int32_t size) {
    std::vector<uint8_t> other(worker->buffer.size(), 0);
    worker->buffer.swap(other); // the natives now fill a cleared buffer
    const int movedBefore = worker->transferred;
    worker->transferred = 0;
    const bool readOk = callEntry(vm, worker, dumpEntry, size, size);
    const size_t readCount = static_cast<size_t>(worker->transferred);
    worker->buffer.swap(other); // written data back; `other` holds what was read
    worker->transferred = movedBefore + worker->transferred;

    const size_t expected = std::min(static_cast<size_t>(size), worker->buffer.size());
    // A read that failed or stopped early fails where it stopped, unless a
    // difference comes first.
    const size_t compared = std::min(readCount, expected);
    const auto difference =
        std::mismatch(worker->buffer.begin(), worker->buffer.begin() + static_cast<long>(compared),
                      other.begin());
    const size_t failedAt = static_cast<size_t>(difference.first - worker->buffer.begin());
    if (readOk && failedAt == expected) {
        say(worker, QObject::tr("Verify OK."));
        return true;
    }
    say(worker, QObject::tr("Verify failed at 0x%1.")
                    .arg(QString::number(static_cast<qulonglong>(failedAt), 16).toUpper()));
    return false;
}

bool writeSave(HSQUIRRELVM vm, FamicomThread *worker) {
    say(worker, QObject::tr("Start write save..."));
    const bool ok = callEntry(vm, worker, "save_write", worker->ramSize, worker->ramSize);
    say(worker, QObject::tr("Write save finish."));
    if (ok && worker->verify) {
        return verifyWritten(vm, worker, "save_dump", worker->ramSize);
    }
    return ok;
}

} // namespace

bool runOperationScript(FamicomThread *worker) {
    std::vector<NativeBinding> natives;
    if (!nativesFor(worker->operation, natives)) {
        say(worker, QObject::tr("Unknow operate!"));
        return false;
    }
    if (worker->verify) {
        addVerifyNatives(worker->operation, natives);
    }
    HSQUIRRELVM vm = createScriptVm(worker);
    for (const NativeBinding &native : natives) {
        registerNative(vm, native.name, native.function);
    }
    const bool ok = dispatchOperation(vm, worker);
    sq_pop(vm, 1);
    sq_close(vm);
    return ok;
}

bool dispatchOperation(HSQUIRRELVM vm, FamicomThread *worker) {
    const QByteArray path = worker->scriptPath.toLocal8Bit();
    if (SQ_FAILED(sqstd_dofile(vm, path.constData(), SQFalse, SQTrue))) {
        say(worker, QObject::tr("dump core script error\n"));
        return false;
    }

    switch (worker->operation) {
    case OpGbDumpRom:
    case OpGbaDumpRom: {
        say(worker, QObject::tr("Start dump rom..."));
        const bool ok = callEntry(vm, worker, "cpu_dump", worker->romSize, worker->romSize);
        say(worker, QObject::tr("Dump rom finish."));
        return ok;
    }
    case OpGbDumpSave:
    case OpGbaDumpSave: {
        say(worker, QObject::tr("Start dump save..."));
        const bool ok = callEntry(vm, worker, "save_dump", worker->ramSize, worker->ramSize);
        say(worker, QObject::tr("Dump save finish."));
        return ok;
    }
    case OpGbWriteSave:
        return writeSave(vm, worker);
    case OpGbaWriteSave:
        if (worker->gbaRamType == 1) {
            say(worker, QObject::tr("Start erase flash chip..."));
            eraseGbaSave();
            if (!awaitErase(worker, EraseTarget::GbaSave)) {
                return false;
            }
            say(worker, QObject::tr("Erase flash chip finish."));
        }
        return writeSave(vm, worker);
    case OpGbFlashRom: {
        say(worker, QObject::tr("Start erase flash chip..."));
        // The erase wait decides: a script whose erase entry fails or is
        // missing still gets its flash call once the chip reads blank.
        callEntry(vm, worker, "cpu_erase", worker->romSize, worker->flash16Bit);
        if (!awaitErase(worker, EraseTarget::GbRom)) {
            return false;
        }
        say(worker, QObject::tr("Erase flash chip finish."));
        say(worker, QObject::tr("Start flash ROM..."));
        const bool ok = callEntry(vm, worker, "cpu_flash", worker->romSize, worker->romSize);
        say(worker, QObject::tr("Flash ROM finish."));
        if (ok && worker->verify) {
            return verifyWritten(vm, worker, "cpu_dump", worker->romSize);
        }
        return ok;
    }
    default:
        return false;
    }
}
