// A plain directory that stands in for the board's drive, so the device
// layer's writes run their whole path (frames, stamping, the command-file
// write) without a board or FUSE in the figures.
#pragma once

#include <string>

class TempBoardDrive {
public:
    // Creates the directory with a reply file, names it as drive E in
    // KAVO_DRIVES and lets discovery find it. ok() says whether all that worked.
    TempBoardDrive();
    ~TempBoardDrive();
    TempBoardDrive(const TempBoardDrive &) = delete;
    TempBoardDrive &operator=(const TempBoardDrive &) = delete;

    bool ok() const { return ok_; }
    const std::string &error() const { return error_; }
    const std::string &path() const { return path_; }

private:
    std::string path_;
    std::string error_;
    bool ok_ = false;
};
