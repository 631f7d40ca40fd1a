// The --save file: read once at start, written back whenever the cartridge's
// save memory differs from what the file holds. Written to a temporary file
// beside it and renamed over it, so a failed write never damages the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace board {

// Reads a whole file. false (and why) when it exists but cannot be read;
// an absent file gives true with exists = false.
bool readWholeFile(const std::string &path, std::vector<uint8_t> &data, bool &exists,
                   std::string &error);

class SaveFile {
public:
    SaveFile() = default;
    // stored: what the file holds now (empty when it does not exist yet).
    SaveFile(std::string path, std::vector<uint8_t> stored)
        : path_(std::move(path)), stored_(std::move(stored)) {}

    bool enabled() const { return !path_.empty(); }
    const std::string &path() const { return path_; }

    // Writes image when it differs from the file. false (and why) when the
    // write failed; the next call tries again.
    bool sync(const std::vector<uint8_t> &image, std::string &error);

private:
    std::string path_;
    std::vector<uint8_t> stored_;
};

} // namespace board
