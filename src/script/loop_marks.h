// Line marks on every loop of a compiled script.
#pragma once

#include <squirrel.h>

// Replaces the compiled script closure on top of vm's stack by one in which
// every backward jump first passes a line mark. The engine calls its debug
// hook only at line marks and calls, and its compiler sets a mark only where
// a statement starts a new line: a loop written on one line, with no call in
// it, would never reach the hook that ends a script on a stop request.
// The jump is sent to a mark and a jump back, both added after the last
// instruction, so that no instruction moves. A closure whose compiled form
// is not the one this reads is left as it was.
void markLoops(HSQUIRRELVM vm);
