// The embedded Squirrel VM for one cartridge operation: creation, native
// binding, entry calls and the print hook that feeds the operation's log.
#pragma once

#include <squirrel.h>

#include <cstdint>
#include <initializer_list>

struct OperationContext;

// A VM with the context as foreign pointer (or silent when context is
// null), the standard error handlers and the io library, and the root table
// left on its stack until the runner closes it.
HSQUIRRELVM createScriptVm(OperationContext *context);

// Binds fn as the global `name`, replacing an earlier binding.
void registerNative(HSQUIRRELVM vm, const char *name, SQFUNCTION fn);

// Calls the global script function `name(handle, values...)`. Returns the
// engine's result: negative on failure, -1 without a call when the script
// does not define `name`. The VM's stack is left as it was found.
SQRESULT callScriptEntry(HSQUIRRELVM vm, const char *name, OperationContext *context,
                         std::initializer_list<int32_t> values);

// Print and error hook: one log line per call, cut to 1022 bytes.
void logPrint(HSQUIRRELVM vm, const SQChar *format, ...);
void nullPrint(HSQUIRRELVM vm, const SQChar *format, ...);

// The context from script argument 1 (the handle). Returns 0, or the
// negative result of the script error the native must return at once.
SQRESULT contextArg(HSQUIRRELVM vm, OperationContext *&context);
