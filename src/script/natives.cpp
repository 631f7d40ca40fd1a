#include "script/natives.h"

#include "device/bus_access.h"
#include "device/transfers.h"
#include "script/operation.h"
#include "script/operation_table.h"
#include "script/script.h"

#include <QObject>
#include <algorithm>
#include <cstdint>

namespace {

constexpr const char *kArgumentNumberError = "argument number error";
constexpr const char *kArgumentTypeError = "argument type error";
constexpr const char *kBufferError = "transfer exceeds buffer";
constexpr const char *kReadError = "read error";
constexpr const char *kWriteError = "write error";
constexpr const char *kStopped = "stopped";

// Stack slot 1 is `this`, slot 2 the handle (see contextArg); integer
// arguments follow.
constexpr SQInteger kFirstIntegerSlot = 3;

// The GBA ROM window serves at most this much per address command.
constexpr uint32_t kGbaReadCap = 0x100000;
constexpr uint32_t kGbRamBase = 0xA000;
constexpr int kMaxBusWritePairs = 8;
constexpr uint32_t kBus16 = 0xFFFFu;
constexpr uint32_t kBus32 = 0xFFFFFFFFu;
// A GB ROM bank: the unit a flash program may stop between.
constexpr int kGbRomBank = 0x4000;

// The common argument checks, in the order scripts see them fail: count,
// integer types, then the handle.
SQRESULT takeArguments(HSQUIRRELVM vm, SQInteger scriptArguments, SQInteger *integers,
                       int integerCount, OperationContext *&context) {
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
    return contextArg(vm, context);
}

// How a transfer native reads its (handle, address, length) call: the bus
// width its address and length are cut to, the bits every address carries,
// the most one call moves, the size its progress counts towards, and
// whether the address counts bytes (so that part of a call can be read).
struct TransferRule {
    uint32_t mask;
    uint32_t addressBits;
    uint32_t lengthCap;
    int OperationContext::*progressTotal;
    bool byteAddressed;
};

struct TransferCall {
    OperationContext *context = nullptr;
    uint32_t address = 0;
    uint32_t length = 0;
};

// A save operation's progress counts towards the save, whichever native the
// script moves it with: GB saves are read through the CPU bus too.
int progressTotal(const OperationContext *context, const TransferRule &rule) {
    const OperationRow *row = operationRow(context->operation);
    return row != nullptr && row->medium == Medium::Save ? context->ramSize
                                                         : context->*rule.progressTotal;
}

bool fitsBuffer(const OperationContext *context, uint32_t length) {
    return static_cast<uint64_t>(context->transferred) + length <= context->buffer.size();
}

// A stop request ends the script before a transfer, never inside one, as
// the step's rule allows: a read at once, a flash program before a new
// bank. A save write goes on, and says once why the request waits. The
// window's Cancel is not looked at: once an entry point runs, only a stop
// request ends it early. True when the script must end here.
bool stopBeforeTransfer(OperationContext *context) {
    context->linesSinceTransfer = 0;
    if (!context->stopping()) {
        return false;
    }
    switch (context->stopRule) {
    case StopRule::BetweenTransfers:
        break;
    case StopRule::BetweenBanks:
        if (context->transferred % kGbRomBank != 0) {
            return false;
        }
        break;
    case StopRule::Never:
        if (!context->stopDeferred) {
            context->stopDeferred = true;
            context->say(QObject::tr("Stop requested: the save write goes on to its end first, "
                                     "as a save written halfway would be lost."));
        }
        return false;
    }
    context->stopTaken = StopTaken::AtTransfer;
    return true;
}

// Everything a transfer checks before it reaches the board, in the order
// scripts see it fail: its arguments, a stop request, then room in the
// buffer.
SQRESULT takeTransfer(HSQUIRRELVM vm, const TransferRule &rule, TransferCall &call) {
    SQInteger arguments[2] = {};
    if (SQ_FAILED(takeArguments(vm, 3, arguments, 2, call.context))) {
        return SQ_ERROR;
    }
    call.address = (static_cast<uint32_t>(arguments[0]) & rule.mask) | rule.addressBits;
    call.length = static_cast<uint32_t>(arguments[1]) & rule.mask;
    if (call.length > rule.lengthCap) {
        call.length = rule.lengthCap;
    }
    // The error ends the entry point; the engine's report of it is not shown
    // (see logPrint), the runner says what the stop left.
    if (stopBeforeTransfer(call.context)) {
        return sq_throwerror(vm, kStopped);
    }
    if (!fitsBuffer(call.context, call.length)) {
        return sq_throwerror(vm, kBufferError);
    }
    return 0;
}

// A read must deliver every byte asked for; a short one would leave a gap
// in the image that nothing else notices. A read wholly below fetchFrom is
// counted without reaching the board: the script still walks its banks,
// but only the range asked for is read.
SQInteger readNative(HSQUIRRELVM vm, BusTransfer routine, const TransferRule &rule,
                     BusTransfer readOn = nullptr) {
    TransferCall call;
    if (SQ_FAILED(takeTransfer(vm, rule, call))) {
        return SQ_ERROR;
    }
    OperationContext *context = call.context;
    const int64_t end = static_cast<int64_t>(context->transferred) + call.length;
    if (end > context->fetchFrom) {
        const uint32_t skip = rule.byteAddressed && context->transferred < context->fetchFrom
                                  ? static_cast<uint32_t>(context->fetchFrom - context->transferred)
                                  : 0;
        const uint32_t wanted = call.length - skip;
        // A read again lands in the landing, in pieces of its size where it
        // is the smaller (a GBA ROM window, read on after its one address
        // command where the bus can): a landing as large as the longest read
        // would cost the megabyte the image may not exceed.
        TransferBuffer *landing = context->landing;
        const uint32_t piece =
            landing != nullptr ? static_cast<uint32_t>(std::min<size_t>(wanted, landing->size()))
                               : wanted;
        if (piece == 0 && wanted > 0) {
            return sq_throwerror(vm, kBufferError);
        }
        for (uint32_t done = 0; done < wanted; done += piece) {
            const uint32_t length = std::min(piece, wanted - done);
            const uint32_t offset = skip + done;
            uint8_t *target = landing != nullptr
                                  ? landing->data()
                                  : context->buffer.data() + context->transferred + offset;
            const int delivered =
                done > 0 && readOn != nullptr
                    ? readOn(done, target, length)
                    : routine(call.address + (rule.byteAddressed ? offset : offset / 2), target,
                              length);
            if (delivered < 0 || static_cast<uint32_t>(delivered) < length) {
                context->noteFault(RunFault::BoardRead,
                                   context->transferred + static_cast<int>(offset),
                                   progressTotal(context, rule));
                return sq_throwerror(vm, kReadError);
            }
            if (context->received) {
                context->received(static_cast<size_t>(context->transferred) + offset, target,
                                  length);
            }
        }
    }
    context->transferred += static_cast<int>(call.length);
    context->setProgress(context->transferred, progressTotal(context, rule));
    return 0;
}

// A write the board did not take must not count as written. A length of 0
// writes nothing and has nothing to fail.
SQInteger writeNative(HSQUIRRELVM vm, BusConstTransfer routine, const TransferRule &rule) {
    TransferCall call;
    if (SQ_FAILED(takeTransfer(vm, rule, call))) {
        return SQ_ERROR;
    }
    OperationContext *context = call.context;
    const int written =
        routine(call.address, context->buffer.data() + context->transferred, call.length);
    if (call.length > 0 && written <= 0) {
        context->noteFault(RunFault::BoardWrite, context->transferred,
                           progressTotal(context, rule));
        return sq_throwerror(vm, kWriteError);
    }
    context->transferred += static_cast<int>(call.length);
    context->setProgress(context->transferred, progressTotal(context, rule));
    return 0;
}

constexpr TransferRule kGbRomRule{kBus16, 0, kBus16, &OperationContext::romSize, true};
// Cartridge RAM sits at 0xA000-0xBFFF: an offset and a full bus address
// name the same byte.
constexpr TransferRule kGbRamRule{kBus16, kGbRamBase, kBus16, &OperationContext::ramSize, true};
// GBA ROM addresses count halfwords.
constexpr TransferRule kGbaRomRule{kBus32, 0, kGbaReadCap, &OperationContext::romSize, false};
constexpr TransferRule kGbaSaveRule{kBus32, 0, kBus32, &OperationContext::ramSize, true};

} // namespace

SQInteger nativeGbCpuRead(HSQUIRRELVM vm) {
    return readNative(vm, busAccess().gbRead, kGbRomRule);
}

SQInteger nativeGbaCpuRead(HSQUIRRELVM vm) {
    return readNative(vm, busAccess().gbaRomRead, kGbaRomRule, busAccess().gbaRomReadOn);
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
        // The handle is never looked at; the VM knows its run.
        if (auto *context = static_cast<OperationContext *>(sq_getforeignptr(vm))) {
            const OperationRow *row = operationRow(context->operation);
            const bool save = row != nullptr && row->medium == Medium::Save;
            context->noteFault(RunFault::BoardWrite, context->transferred,
                               save ? context->ramSize : context->romSize);
        }
        // Fails the call without a message of its own; throwing null keeps
        // an older error text from being reported again.
        sq_pushnull(vm);
        return sq_throwobject(vm);
    }
    return 0;
}

SQInteger nativeRamRead(HSQUIRRELVM vm) {
    return readNative(vm, busAccess().gbaSaveRead, kGbaSaveRule);
}

SQInteger nativeGbRamWrite(HSQUIRRELVM vm) {
    return writeNative(vm, busAccess().gbRamWrite, kGbRamRule);
}

SQInteger nativeGbaRamWrite(HSQUIRRELVM vm) {
    return writeNative(vm, busAccess().gbaSaveWrite, kGbaSaveRule);
}

SQInteger nativeRamErase(HSQUIRRELVM) {
    eraseGbaSave();
    return 0;
}

SQInteger nativeRomWrite(HSQUIRRELVM vm) {
    return writeNative(vm, busAccess().gbFlashWrite, kGbRomRule);
}

SQInteger nativeRomFlashCfg(HSQUIRRELVM vm) {
    SQInteger mode = 0;
    OperationContext *context = nullptr;
    if (SQ_FAILED(takeArguments(vm, 2, &mode, 1, context))) {
        return SQ_ERROR;
    }
    selectFlashVariant(static_cast<int>(mode & 1));
    return 0;
}
