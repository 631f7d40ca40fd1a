// The Info command's report without a window: finds the board, reads the
// cartridge header in GB/GBC mode and then GBA mode, and writes the lines the
// main tab shows. The window and kavo-cli both use it and apply the findings
// to their own settings.
#pragma once

#include "cart/gb_header.h"
#include "cart/gba_header.h"
#include "session/gba_measure.h"

#include <QString>
#include <functional>

struct InfoFindings {
    enum Kind {
        Nothing,          // no board, no mode, no header, or neither logo
        GbCartridge,      // gb holds the decoded header
        GbaCartridge,     // gba holds the decoded header and its database record;
                          // measured.romSize what the bus shows (0: not measured)
        GbaWithoutDetail, // a GBA logo whose game code the database does not list;
                          // measured holds what reading its buses showed
    };
    Kind kind = Nothing;
    GbHeaderInfo gb;
    GbaHeaderInfo gba;
    GbaMeasurement measured;
};

// Every line goes through log, in order; texts are translated in the main
// tab's context. Info only reads the cartridge: nothing here writes to its
// save or sends a command to a chip on it. apply (may be empty) is called
// once with the findings of a GB/GBC or GBA cartridge, or of a GBA header the
// table does not list, at the point of the report where the settings panel
// follows them: after the GB/GBC lines and their rule, before the rule that
// ends the GBA lines, and, for a GBA header the table does not list, after
// the "no detail" line and the lines of what reading measured, before the
// rule. The header found is read twice; when the two reads differ, a warning
// line says so just before the panel follows (the report is the first
// read's). Leaves the board in the mode of the last attempt.
// boardFound (may be empty) is called once the board is found, before
// anything is sent to it; when it returns false the report stops there (it
// has logged why).
InfoFindings reportCartridgeInfo(const std::function<void(const QString &)> &log,
                                 const std::function<void(const InfoFindings &)> &apply = {},
                                 const std::function<bool()> &boardFound = {});
