// The clock of an MBC3 + timer cartridge, moved with its save only when the
// front end asks for it (kavo-cli's --clock): a save file is otherwise the
// raw RAM image, and the clock is neither read nor set. Asked for, a GB save
// read appends the clock to the file as the common trailer, and a save
// written from a file with a trailer sets the clock. The mapper script moves
// the registers over the bus; these steps turn them into the file's trailer
// and back.
#pragma once

struct OperationContext;
class FamicomThread;

// Before the script of a GB save read or write, once the bus mode is set
// and any input file read. When the run moves the clock (worker->saveClock)
// and the cartridge keeps one (and, for a write, the file carries a
// trailer), sets worker->cartClock and makes room for the registers after
// the RAM image in the buffer, a write's already set to the stored clock
// advanced by the time since it was saved. Sends nothing to the board
// unless worker->saveClock is set.
void prepareSaveClock(FamicomThread *worker);

// After a successful script: a read's buffer gets the trailer in place of
// the registers; both log the clock read or set.
void finishSaveClock(FamicomThread *worker);

// The backup taken before a save write holds what the matching read would
// have written: with the clock moved and kept by the cartridge, the RAM and
// the trailer. prepareBackupClock sets backup's cartClock and buffer size;
// finishBackupClock, after its script, turns the registers into the trailer.
void prepareBackupClock(const FamicomThread &worker, OperationContext &backup);
void finishBackupClock(OperationContext &backup);
