// Carries out the cartridge part of one operation with its mapper script.
#pragma once

#include <squirrel.h>

struct OperationContext;

// Creates a VM, binds the operation's natives, runs the script's entry
// points and closes the VM. True when the entry points succeeded.
bool runOperationScript(OperationContext *context);

// Loads the script file into vm and calls the operation's entry points,
// framing each step with a log line.
bool dispatchOperation(HSQUIRRELVM vm, OperationContext *context);

// The native a mapper script calls `name`, in the variant of the system
// (GBA when gba); null when that system has none by that name.
SQFUNCTION nativeNamed(const char *name, bool gba);
