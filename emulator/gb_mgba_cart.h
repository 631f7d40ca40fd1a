// A GB/GBC cartridge whose memory controller is mGBA's: the controller is the
// one the header's type byte names, as mGBA decodes it, so mapper scripts are
// checked against a controller model written by someone else. Only the
// cartridge's own address ranges reach the core; the CPU never runs.
#pragma once

#include "cartridge.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct mCore;

namespace board {

// What the cartridge's real-time clock counts from: UNIX seconds.
using UnixClock = std::function<int64_t()>;

class MgbaGbCart final : public Cartridge {
public:
    // Null (and a reason in error) when mGBA does not take the image.
    static std::unique_ptr<MgbaGbCart> create(std::vector<uint8_t> rom, std::string &error);
    ~MgbaGbCart() override;
    MgbaGbCart(const MgbaGbCart &) = delete;
    MgbaGbCart &operator=(const MgbaGbCart &) = delete;

    uint8_t gbRead(uint16_t address) override;
    void gbWrite(uint16_t address, uint8_t value) override;
    CellOrigin gbOrigin(uint16_t address) override;

    // Save RAM as a file holds it: the controller's RAM bytes in bank order;
    // for MBC2 one byte per 4-bit cell (512 bytes), upper nibble set as the
    // bus reads it. An MBC3 with a clock adds the common 48-byte trailer:
    // the five clock registers as 32-bit little-endian words, the same five
    // again (the latched copy), and the 64-bit UNIX time they were taken at.
    std::vector<uint8_t> saveImage() const override;
    // Size of the RAM in saveImage(); 0 for a cartridge without save RAM.
    size_t saveSize() const;
    // Puts a stored image into the RAM; false (and why) when its size is
    // neither the RAM's nor, on a clock cartridge, the RAM's plus a 48- or
    // 44-byte (32-bit time) clock trailer.
    bool loadSaveImage(const std::vector<uint8_t> &image, std::string &error);

    // An MBC3 with a real-time clock (types 0x0F/0x10).
    bool hasClock() const;
    // Where the clock takes the time from (the system's by default). The
    // clock starts at zero when set, unless a save image brings its state.
    void setClock(UnixClock clock);
    // The controller family mGBA chose, for the start-up line.
    std::string controllerName() const;

private:
    MgbaGbCart() = default;
    bool isMbc2() const;
    uint8_t *directRam(uint16_t address) const;

    struct ClockSource; // mGBA's time source, answered from clock_

    std::vector<uint8_t> rom_; // mGBA maps it in place; lives as long as the core
    mCore *core_ = nullptr;
    UnixClock clock_;
    std::unique_ptr<ClockSource> clockSource_;
};

} // namespace board
