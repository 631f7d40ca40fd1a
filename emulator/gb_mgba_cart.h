// A GB/GBC cartridge whose memory controller is mGBA's: the controller is the
// one the header's type byte names, as mGBA decodes it, so mapper scripts are
// checked against a controller model written by someone else. Only the
// cartridge's own address ranges reach the core; the CPU never runs.
#pragma once

#include "cartridge.h"

#include <memory>
#include <string>
#include <vector>

struct mCore;

namespace board {

class MgbaGbCart final : public Cartridge {
public:
    // Null (and a reason in error) when mGBA does not take the image.
    static std::unique_ptr<MgbaGbCart> create(std::vector<uint8_t> rom, std::string &error);
    ~MgbaGbCart() override;
    MgbaGbCart(const MgbaGbCart &) = delete;
    MgbaGbCart &operator=(const MgbaGbCart &) = delete;

    uint8_t gbRead(uint16_t address) override;
    void gbWrite(uint16_t address, uint8_t value) override;

    // Save RAM as a file holds it: the controller's RAM bytes in bank order;
    // for MBC2 one byte per 4-bit cell (512 bytes), upper nibble set as the
    // bus reads it.
    std::vector<uint8_t> saveImage() const override;
    // Size of saveImage(); 0 for a cartridge without save RAM.
    size_t saveSize() const;
    // Puts a stored image into the RAM; false (and why) when its size differs.
    bool loadSaveImage(const std::vector<uint8_t> &image, std::string &error);
    // The controller family mGBA chose, for the start-up line.
    std::string controllerName() const;

private:
    MgbaGbCart() = default;
    bool isMbc2() const;
    uint8_t *directRam(uint16_t address) const;

    std::vector<uint8_t> rom_; // mGBA maps it in place; lives as long as the core
    mCore *core_ = nullptr;
};

} // namespace board
