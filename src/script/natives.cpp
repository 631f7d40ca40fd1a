#include "script/natives.h"

#include "device/bus_access.h"
#include "device/transfers.h"
#include "script/script.h"
#include "worker/famicom_thread.h"

#include <cstdint>

namespace {

constexpr const char *kArgumentNumberError = "argument number error";
constexpr const char *kArgumentTypeError = "argument type error";
constexpr const char *kBufferError = "transfer exceeds buffer";
constexpr const char *kReadError = "read error";
constexpr const char *kWriteError = "write error";
constexpr const char *kCanceled = "canceled";

// Stack slot 1 is `this`, slot 2 the handle (see workerArg); integer
// arguments follow.
constexpr SQInteger kFirstIntegerSlot = 3;

// The GBA ROM window serves at most this much per address command.
constexpr uint32_t kGbaReadCap = 0x100000;
constexpr uint32_t kGbRamBase = 0xA000;
constexpr int kMaxBusWritePairs = 8;

// The common argument checks, in the order scripts see them fail: count,
// integer types, then the handle.
SQRESULT takeArguments(HSQUIRRELVM vm, SQInteger scriptArguments, SQInteger *integers,
                       int integerCount, FamicomThread *&worker) {
    if (sq_gettop(vm) - 1 < scriptArguments) {
        return sq_throwerror(vm, kArgumentNumberError);
    }
    for (int i = 0; i < integerCount; ++i) {
        const SQInteger slot = kFirstIntegerSlot + i;
        if (sq_gettype(vm, slot) != OT_INTEGER) {
            return sq_throwerror(vm, kArgumentTypeError);
        }
        sq_getinteger(vm, slot, &integers[i]);
    }
    return workerArg(vm, worker);
}

uint32_t low16(SQInteger value) {
    return static_cast<uint32_t>(value) & 0xFFFFu;
}
uint32_t low32(SQInteger value) {
    return static_cast<uint32_t>(value);
}

bool fitsBuffer(const FamicomThread *worker, uint32_t length) {
    return static_cast<uint64_t>(worker->transferred) + length <= worker->buffer.size();
}

// A read must deliver every byte asked for; a short one would leave a gap
// in the image that nothing else notices.
SQRESULT readIntoBuffer(HSQUIRRELVM vm, FamicomThread *worker, BusTransfer routine,
                        uint32_t address, uint32_t length, int progressMaximum) {
    // Cancel ends a transfer between two blocks, never inside one.
    if (worker->cancelFlag == 1) {
        return sq_throwerror(vm, kCanceled);
    }
    if (!fitsBuffer(worker, length)) {
        return sq_throwerror(vm, kBufferError);
    }
    const int delivered = routine(address, worker->buffer.data() + worker->transferred, length);
    if (delivered < 0 || static_cast<uint32_t>(delivered) < length) {
        return sq_throwerror(vm, kReadError);
    }
    worker->transferred += static_cast<int>(length);
    emit worker->set_progress(worker->transferred, progressMaximum);
    return 0;
}

// A write the board did not take must not count as written. A length of 0
// writes nothing and has nothing to fail.
SQRESULT writeFromBuffer(HSQUIRRELVM vm, FamicomThread *worker, BusConstTransfer routine,
                         uint32_t address, uint32_t length, int progressMaximum) {
    // Cancel ends a transfer between two blocks, never inside one.
    if (worker->cancelFlag == 1) {
        return sq_throwerror(vm, kCanceled);
    }
    if (!fitsBuffer(worker, length)) {
        return sq_throwerror(vm, kBufferError);
    }
    const int written = routine(address, worker->buffer.data() + worker->transferred, length);
    if (length > 0 && written <= 0) {
        return sq_throwerror(vm, kWriteError);
    }
    worker->transferred += static_cast<int>(length);
    emit worker->set_progress(worker->transferred, progressMaximum);
    return 0;
}

} // namespace

SQInteger nativeGbCpuRead(HSQUIRRELVM vm) {
    SQInteger arguments[2];
    FamicomThread *worker = nullptr;
    if (SQ_FAILED(takeArguments(vm, 3, arguments, 2, worker))) {
        return SQ_ERROR;
    }
    return readIntoBuffer(vm, worker, busAccess().gbRead, low16(arguments[0]), low16(arguments[1]),
                          worker->romSize);
}

SQInteger nativeGbaCpuRead(HSQUIRRELVM vm) {
    SQInteger arguments[2];
    FamicomThread *worker = nullptr;
    if (SQ_FAILED(takeArguments(vm, 3, arguments, 2, worker))) {
        return SQ_ERROR;
    }
    uint32_t length = low32(arguments[1]);
    if (length > kGbaReadCap) {
        length = kGbaReadCap;
    }
    return readIntoBuffer(vm, worker, busAccess().gbaRomRead, low32(arguments[0]), length,
                          worker->romSize);
}

SQInteger nativeCpuWrite(HSQUIRRELVM vm) {
    const SQInteger top = sq_gettop(vm);
    if (top - 1 < 3) {
        return sq_throwerror(vm, kArgumentNumberError);
    }
    // Pairs start after the handle, which this native never looks at; an
    // unpaired trailing argument and anything past the eighth pair are
    // ignored.
    uint32_t addresses[kMaxBusWritePairs];
    uint32_t values[kMaxBusWritePairs];
    uint32_t count = 0;
    for (SQInteger slot = kFirstIntegerSlot; count < kMaxBusWritePairs && slot + 1 <= top;
         slot += 2) {
        SQInteger address = 0;
        SQInteger value = 0;
        if (sq_gettype(vm, slot) != OT_INTEGER || sq_gettype(vm, slot + 1) != OT_INTEGER) {
            return sq_throwerror(vm, kArgumentTypeError);
        }
        sq_getinteger(vm, slot, &address);
        sq_getinteger(vm, slot + 1, &value);
        addresses[count] = static_cast<uint32_t>(address);
        values[count] = static_cast<uint32_t>(value);
        ++count;
    }
    if (busAccess().gbWrite(addresses, values, count) == 0) {
        // Fails the call without a message of its own; throwing null keeps
        // an older error text from being reported again.
        sq_pushnull(vm);
        return sq_throwobject(vm);
    }
    return 0;
}

SQInteger nativeRamRead(HSQUIRRELVM vm) {
    SQInteger arguments[2];
    FamicomThread *worker = nullptr;
    if (SQ_FAILED(takeArguments(vm, 3, arguments, 2, worker))) {
        return SQ_ERROR;
    }
    return readIntoBuffer(vm, worker, busAccess().gbaSaveRead, low32(arguments[0]),
                          low32(arguments[1]), worker->ramSize);
}

SQInteger nativeGbRamWrite(HSQUIRRELVM vm) {
    SQInteger arguments[2];
    FamicomThread *worker = nullptr;
    if (SQ_FAILED(takeArguments(vm, 3, arguments, 2, worker))) {
        return SQ_ERROR;
    }
    // Cartridge RAM sits at 0xA000-0xBFFF: an offset and a full bus address
    // name the same byte.
    return writeFromBuffer(vm, worker, busAccess().gbRamWrite, low16(arguments[0]) | kGbRamBase,
                           low16(arguments[1]), worker->ramSize);
}

SQInteger nativeGbaRamWrite(HSQUIRRELVM vm) {
    SQInteger arguments[2];
    FamicomThread *worker = nullptr;
    if (SQ_FAILED(takeArguments(vm, 3, arguments, 2, worker))) {
        return SQ_ERROR;
    }
    return writeFromBuffer(vm, worker, busAccess().gbaSaveWrite, low32(arguments[0]),
                           low32(arguments[1]), worker->ramSize);
}

SQInteger nativeRamErase(HSQUIRRELVM) {
    eraseGbaSave();
    return 0;
}

SQInteger nativeRomWrite(HSQUIRRELVM vm) {
    SQInteger arguments[2];
    FamicomThread *worker = nullptr;
    if (SQ_FAILED(takeArguments(vm, 3, arguments, 2, worker))) {
        return SQ_ERROR;
    }
    return writeFromBuffer(vm, worker, busAccess().gbFlashWrite, low16(arguments[0]),
                           low16(arguments[1]), worker->romSize);
}

SQInteger nativeRomFlashCfg(HSQUIRRELVM vm) {
    SQInteger mode = 0;
    FamicomThread *worker = nullptr;
    if (SQ_FAILED(takeArguments(vm, 2, &mode, 1, worker))) {
        return SQ_ERROR;
    }
    selectFlashVariant(static_cast<int>(mode & 1));
    return 0;
}
