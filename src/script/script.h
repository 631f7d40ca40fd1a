// The embedded Squirrel VM for one cartridge operation: creation, native
// binding, entry calls and the print hook that feeds the operation's log.
#pragma once

#include <squirrel.h>

#include <cstdint>
#include <initializer_list>

struct OperationContext;

// Thrown by the VM's debug hook to end a script that runs on after a stop
// request (the context's stopTaken says how). The engine has no way to be
// told to stop from a hook, and a script may catch any error it raises, so
// the stop unwinds through it instead: the VM it leaves behind is not used
// again (closeScriptVm). The calls below catch it.
struct ScriptStopped {};

// A VM with the context as foreign pointer (or silent when context is
// null), the standard error handlers and the io library, and the root table
// left on its stack until the runner closes it.
HSQUIRRELVM createScriptVm(OperationContext *context);

// Binds fn as the global `name`, replacing an earlier binding.
void registerNative(HSQUIRRELVM vm, const char *name, SQFUNCTION fn);

// Calls the global script function `name(handle, values...)`. Returns the
// engine's result: negative on failure, -1 without a call when the script
// does not define `name`. The VM's stack is left as it was found, unless a
// stop request ended the script.
SQRESULT callScriptEntry(HSQUIRRELVM vm, const char *name, OperationContext *context,
                         std::initializer_list<int32_t> values);

// Loads and runs a script file's top level (the standard file loader).
SQRESULT runScriptFile(HSQUIRRELVM vm, OperationContext *context, const char *path);

// Pops the root table and closes the VM; a VM a stop left mid-call is
// kept instead (see ScriptStopped).
void closeScriptVm(HSQUIRRELVM vm, const OperationContext *context);

// Print and error hook: one log line per call, cut to 1022 bytes.
void logPrint(HSQUIRRELVM vm, const SQChar *format, ...);
void nullPrint(HSQUIRRELVM vm, const SQChar *format, ...);

// The context from script argument 1 (the handle). Returns 0, or the
// negative result of the script error the native must return at once.
SQRESULT contextArg(HSQUIRRELVM vm, OperationContext *&context);
