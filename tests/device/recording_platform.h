// A platform with one drive, E, held in memory: every create-and-write of a
// file is recorded as one write, any one of them can be made to fail, and
// reads are served from the files as they stand.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RecordingBoard {
    std::map<std::string, std::vector<uint8_t>> files; // by drive path, "E:\CMD.CMD"
    std::vector<std::vector<uint8_t>> writes;          // command-file writes that succeeded
    std::vector<std::string> events;                   // "write", "fail", "read NAME"
    int failWrite = -1;                                // index of the write attempt to fail
    bool shortWrites = false; // writes take all but the last byte and report success
    int writeAttempts = 0;
};

RecordingBoard &recordingBoard();
