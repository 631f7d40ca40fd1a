#include "script/script.h"

#include "script/loop_marks.h"
#include "script/operation.h"

#include <sqstdaux.h>
#include <sqstdio.h>

#include <QString>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr SQInteger kInitialStack = 1024;
constexpr size_t kPrintBuffer = 1024;
// One byte short of the buffer's last usable byte: longer text is cut here.
constexpr size_t kPrintLimit = 1022;

// Lines and calls a script runs, with a stop pending, without a transfer:
// far more than any script needs between two (a few dozen), and still a
// fraction of a second of a script that only spins.
constexpr int64_t kSpinningLines = 1000000;

// Called by the engine at every line mark of the compiled script. A read
// may end anywhere; a step that writes ends only at a transfer (natives
// check there), unless the script has stopped reaching any. Kept to one
// load of the stop flag while no stop is pending: it runs at every line of
// a dump. Only at line marks: there the engine's own frames hold no
// reference of their own, while a call or a return event comes in the
// middle of one.
void stopHook(HSQUIRRELVM vm, SQInteger type, const SQChar *, SQInteger, const SQChar *) {
    auto *context = static_cast<OperationContext *>(sq_getforeignptr(vm));
    if (type != 'l' || context == nullptr || !context->stopping()) {
        return;
    }
    if (context->stopRule == StopRule::BetweenTransfers) {
        context->stopTaken = StopTaken::AtTransfer;
        throw ScriptStopped{};
    }
    if (++context->linesSinceTransfer >= kSpinningLines) {
        context->stopTaken = StopTaken::ScriptSpinning;
        throw ScriptStopped{};
    }
}

// VMs a stop left mid-call. The engine's close checks that every object was
// released, which the unwinding skipped for the references its frames held;
// such a VM is kept instead, never used again. One per stopped run.
// Never destroyed: the engines stay reachable to the end of the process
// rather than becoming a leak once static destructors have run.
std::mutex abandonedLock;
std::vector<HSQUIRRELVM> &abandonedVms = *new std::vector<HSQUIRRELVM>;

} // namespace

HSQUIRRELVM createScriptVm(OperationContext *context) {
    HSQUIRRELVM vm = sq_open(kInitialStack);
    if (context) {
        sq_setforeignptr(vm, context);
        sq_setprintfunc(vm, logPrint, logPrint);
        // Line marks in the compiled code make the engine call the hook
        // inside loops that never reach a native.
        sq_enabledebuginfo(vm, SQTrue);
        sq_setnativedebughook(vm, stopHook);
    } else {
        sq_setprintfunc(vm, nullPrint, nullPrint);
    }
    sq_pushroottable(vm);
    sqstd_seterrorhandlers(vm);
    sqstd_register_iolib(vm);
    return vm;
}

void registerNative(HSQUIRRELVM vm, const char *name, SQFUNCTION fn) {
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    sq_newclosure(vm, fn, 0);
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
}

SQRESULT callScriptEntry(HSQUIRRELVM vm, const char *name, OperationContext *context,
                         std::initializer_list<int32_t> values) {
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    SQRESULT result = -1;
    if (SQ_SUCCEEDED(sq_get(vm, -2))) {
        sq_pushroottable(vm);
        sq_pushuserpointer(vm, context);
        for (int32_t value : values) {
            sq_pushinteger(vm, value);
        }
        try {
            result = sq_call(vm, static_cast<SQInteger>(values.size()) + 2, SQFalse, SQTrue);
        } catch (const ScriptStopped &) {
            // The engine's stack is left mid-call: not touched again.
            context->scriptAbandoned = true;
            return SQ_ERROR;
        }
    }
    sq_settop(vm, top);
    return result;
}

// The standard file loader's load and run, with the loops marked in
// between.
SQRESULT runScriptFile(HSQUIRRELVM vm, OperationContext *context, const char *path) {
    if (SQ_FAILED(sqstd_loadfile(vm, path, SQTrue))) {
        return SQ_ERROR;
    }
    markLoops(vm);
    sq_push(vm, -2); // the root table, as `this`
    try {
        const SQRESULT result = sq_call(vm, 1, SQFalse, SQTrue);
        sq_pop(vm, 1); // the closure
        return SQ_SUCCEEDED(result) ? 1 : SQ_ERROR;
    } catch (const ScriptStopped &) {
        context->scriptAbandoned = true;
        return SQ_ERROR;
    }
}

void closeScriptVm(HSQUIRRELVM vm, const OperationContext *context) {
    if (context != nullptr && context->scriptAbandoned) {
        const std::lock_guard<std::mutex> hold(abandonedLock);
        abandonedVms.push_back(vm);
        return;
    }
    sq_pop(vm, 1);
    sq_close(vm);
}

void logPrint(HSQUIRRELVM vm, const SQChar *format, ...) {
    char text[kPrintBuffer] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kPrintLimit + 1, format, args);
    va_end(args);
    const auto *context = static_cast<const OperationContext *>(sq_getforeignptr(vm));
    // Once a stop request ended the script, the engine's report of the
    // error that ended it is no news: the runner says what happened.
    if (context && context->stopTaken == StopTaken::None) {
        context->say(QString::fromUtf8(text));
    }
}

void nullPrint(HSQUIRRELVM, const SQChar *, ...) {}

SQRESULT contextArg(HSQUIRRELVM vm, OperationContext *&context) {
    SQUserPointer pointer = nullptr;
    if (sq_gettop(vm) < 2 || sq_gettype(vm, 2) != OT_USERPOINTER ||
        SQ_FAILED(sq_getuserpointer(vm, 2, &pointer))) {
        return sq_throwerror(vm, "1st argument must be d (userpointer)");
    }
    context = static_cast<OperationContext *>(pointer);
    return 0;
}

WaitClock systemWaitClock() {
    // A monotonic clock: neither midnight nor a change of the system time
    // can shorten or stretch the wait.
    return {[] { return std::chrono::steady_clock::now(); },
            [](std::chrono::milliseconds span) {
                const auto deadline = std::chrono::steady_clock::now() + span;
                while (std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_until(deadline);
                }
            }};
}
