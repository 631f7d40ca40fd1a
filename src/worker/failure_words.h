// The words after a failed run's own report: what happened, and what the
// cartridge holds now.
#pragma once

#include <QString>

class FamicomThread;
struct OperationRow;

// One line: what the run met (the board stopped answering or refused a
// write, at which byte of how many; the read-back differed; or the mapper
// script failed, by its file name), then what the cartridge holds: nothing
// written, a save or flash chip partly written (with the save's backup), or
// the whole data written but not checked to its end. Empty
// where the run's own lines already say it all (the window's Cancel, an
// operation that never ran). boardPresent: whether the board still answers
// discovery.
QString failureWords(const FamicomThread &worker, const OperationRow &row, bool boardPresent);

// A save write that began and did not end as asked: the save on the
// cartridge may be neither the old one nor the new.
QString savePartlyWritten(const FamicomThread &worker);
