// Flaky contacts: reads of the cartridge's ROM and save memory that come
// back with bits flipped, as dirty or worn contacts make them, while the
// memories themselves keep what they hold.
//
// A read is one pass of the board over the cartridge that hands bytes to
// the host: one read request of the ROM window as the board receives it (the
// kernel may cut a large read() into several), or one GBA save read command
// (the board reads the save memory into its reply; the reply keeps the
// flipped bytes for as long as it would keep any answer). A read touches a
// bank when at least one of its bytes comes from a cell of that bank.
//
// Banks: ROM banks are 16 KiB on the GB bus and 1 MiB windows on the GBA
// bus, save banks 8 KiB (GB) and 64 KiB (GBA), counted from the start of
// the ROM image or the save file.
#pragma once

#include "cartridge.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace board {

// A bank whose first `reads` reads each come back with one bit flipped.
struct FlakyBank {
    uint32_t bank = 0;
    uint32_t reads = 0;
};

struct FlakyOptions {
    static constexpr uint64_t kDefaultSeed = 1;

    std::vector<FlakyBank> romBanks;  // --flaky-bank
    std::vector<FlakyBank> saveBanks; // --flaky-save-bank
    double rate = 0;                  // --flaky-rate: per byte read of ROM or save
    uint64_t seed = kDefaultSeed;     // --seed

    bool any() const { return !romBanks.empty() || !saveBanks.empty() || rate > 0; }
};

// The bank sizes of the bus the board is on.
struct BankSizes {
    uint32_t rom;
    uint32_t save;
};

// A small generator of our own: the same seed gives the same flips on every
// platform and standard library.
class SplitMix64 {
public:
    explicit SplitMix64(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // Uniform in 0..n-1 (n > 0).
    uint64_t below(uint64_t n) { return next() % n; }
    // Uniform in (0, 1].
    double unit();

private:
    uint64_t state_;
};

class FlakyContacts {
public:
    FlakyContacts() : FlakyContacts(FlakyOptions()) {}
    explicit FlakyContacts(const FlakyOptions &options);

    bool active() const { return active_; }

    // One read: dst[i] was read from origins[i]. Flips bits in dst as the
    // options say and returns one log line per flipped bit.
    std::vector<std::string> corrupt(uint8_t *dst, const std::vector<CellOrigin> &origins,
                                     BankSizes sizes);

private:
    using BankKey = std::pair<CellOrigin::Memory, uint32_t>;
    struct BankState {
        uint32_t reads = 0; // reads that still flip
        uint32_t total = 0;
        std::set<uint32_t> flippedCells;
        int lastBit = -1;
    };

    uint64_t nextGap();

    bool active_ = false;
    double rate_ = 0;
    std::map<BankKey, BankState> banks_;
    SplitMix64 bankPicks_;
    SplitMix64 rateFlips_;
    uint64_t untilRateFlip_ = 0; // ROM and save bytes to pass before the next random flip
};

} // namespace board
