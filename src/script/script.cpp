#include "script/script.h"

#include "script/operation.h"

#include <sqstdaux.h>
#include <sqstdio.h>

#include <QString>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace {

constexpr SQInteger kInitialStack = 1024;
constexpr size_t kPrintBuffer = 1024;
// One byte short of the buffer's last usable byte: longer text is cut here.
constexpr size_t kPrintLimit = 1022;

} // namespace

HSQUIRRELVM createScriptVm(OperationContext *context) {
    HSQUIRRELVM vm = sq_open(kInitialStack);
    if (context) {
        sq_setforeignptr(vm, context);
        sq_setprintfunc(vm, logPrint, logPrint);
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
        result = sq_call(vm, static_cast<SQInteger>(values.size()) + 2, SQFalse, SQTrue);
    }
    sq_settop(vm, top);
    return result;
}

void logPrint(HSQUIRRELVM vm, const SQChar *format, ...) {
    char text[kPrintBuffer] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kPrintLimit + 1, format, args);
    va_end(args);
    const auto *context = static_cast<const OperationContext *>(sq_getforeignptr(vm));
    if (context) {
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
