// The clock of an MBC3 + timer cartridge travels with its save: a GB save
// read appends the clock to the file as the common trailer, and a save
// written from a file with a trailer sets the clock. The mapper script moves
// the registers over the bus; these steps turn them into the file's trailer
// and back.
#pragma once

class FamicomThread;

// Before the script of a GB save read or write, once the bus mode is set
// and any input file read. When the chosen mapper can carry a clock
// (worker->mapperKeepsClock), the cartridge keeps one (and, for a write,
// the file carries a trailer), sets worker->cartClock and makes room for
// the registers after the RAM image in the buffer, a write's already set
// to the stored clock advanced by the time since it was saved.
void prepareSaveClock(FamicomThread *worker);

// After a successful script: a read's buffer gets the trailer in place of
// the registers; both log the clock read or set.
void finishSaveClock(FamicomThread *worker);
