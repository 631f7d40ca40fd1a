/*
 * Flips bits in bytes just read, from two independent sources: a budget of bad reads per listed
 * bank, and a random rate per byte. The constructor loads the budgets and draws the first random
 * gap, then corrupt() runs the bank pass before the rate pass on the caller's buffer. Budgets,
 * cells already hit, the gap and both generators carry over between calls, so repeating the same
 * flips takes the same seed, options and order of reads.
 */
#include "flaky_contacts.h"

#include <cmath>
#include <cstdio>

namespace board {

namespace {

// Any value but Rom comes out as "save", so None cells must be dropped first, as both passes of
// corrupt() do.
const char *memoryName(CellOrigin::Memory memory) {
    return memory == CellOrigin::Memory::Rom ? "ROM" : "save";
}

std::string flipLine(CellOrigin::Memory memory, uint32_t offset, int bit, const char *why) {
    char line[160];
    std::snprintf(line, sizeof line, "flaky: bit %d of %s byte 0x%X flipped (%s)", bit,
                  memoryName(memory), offset, why);
    return line;
}

} // namespace

uint64_t SplitMix64::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SplitMix64::unit() {
    // The top 53 bits plus 1 give 1 to 2^53, and the factor is 1/2^53. Zero cannot occur, which
    // keeps the logarithm in nextGap() finite.
    return static_cast<double>((next() >> 11) + 1) * (1.0 / 9007199254740992.0);
}

// The bank picks and the random flips draw from streams of their own, so a
// flaky bank added to a run moves none of the rate's flips.
FlakyContacts::FlakyContacts(const FlakyOptions &options)
    : active_(options.any()), rate_(options.rate), bankPicks_(options.seed),
      rateFlips_(options.seed ^ 0x5DEECE66Dull) {
    for (const FlakyBank &bank : options.romBanks)
        banks_[{CellOrigin::Memory::Rom, bank.bank}].reads = bank.reads;
    for (const FlakyBank &bank : options.saveBanks)
        banks_[{CellOrigin::Memory::Save, bank.bank}].reads = bank.reads;
    // Runs after both lists are in, so a bank listed twice gets the last count as its total too.
    for (auto &entry : banks_)
        entry.second.total = entry.second.reads;
    if (rate_ > 0)
        untilRateFlip_ = nextGap();
}

// Bytes between two random flips follow the geometric distribution of the
// rate: one draw per flip instead of one per byte.
uint64_t FlakyContacts::nextGap() {
    // Each cell flips at this rate; above 1 the logarithm below would be NaN.
    if (rate_ >= 1)
        return 0;
    const double gap = std::floor(std::log(rateFlips_.unit()) / std::log1p(-rate_));
    // A tiny rate can give a gap too large for 64 bits, and converting that would be undefined.
    // Example: rate 0.5 and a draw of 0.2 give 2.32, so two bytes pass and the third flips.
    return gap >= 1e18 ? uint64_t{1000000000000000000ull} : static_cast<uint64_t>(gap);
}

std::vector<std::string>
FlakyContacts::corrupt(uint8_t *dst, const std::vector<CellOrigin> &origins, BankSizes sizes) {
    std::vector<std::string> lines;
    if (!active_)
        return lines;

    // The bytes this read returns of each bank that still flips.
    std::map<BankKey, std::vector<size_t>> touched;
    if (!banks_.empty()) {
        for (size_t i = 0; i < origins.size(); ++i) {
            const CellOrigin &origin = origins[i];
            if (origin.memory == CellOrigin::Memory::None)
                continue;
            const uint32_t size = origin.memory == CellOrigin::Memory::Rom ? sizes.rom : sizes.save;
            const BankKey key{origin.memory, origin.offset / size};
            const auto bank = banks_.find(key);
            // Looked up with find() so that unlisted banks gain no entry. Spent banks stay out and
            // use up no random numbers.
            if (bank != banks_.end() && bank->second.reads > 0)
                touched[key].push_back(i);
        }
    }
    for (const auto &entry : touched) {
        BankState &bank = banks_[entry.first];
        const std::vector<size_t> &indices = entry.second;
        auto used = [&](size_t pick) {
            return bank.flippedCells.count(origins[indices[pick]].offset) != 0;
        };
        // Each read of the bank flips another cell, while the read offers one.
        size_t pick = bankPicks_.below(indices.size());
        for (int attempt = 0; attempt < 64 && used(pick); ++attempt)
            pick = bankPicks_.below(indices.size());
        // If 64 random picks all hit used cells, scan from the start for a fresh one. With none
        // left, pick ends on the last index and that cell flips again.
        for (size_t j = 0; j < indices.size() && used(pick); ++j)
            pick = j;
        // ...and another bit than the read before.
        int bit = static_cast<int>(bankPicks_.below(8));
        // Adding 1 to 7 modulo 8 cannot land on the old bit: after bit 7 the result is 0 to 6.
        if (bit == bank.lastBit)
            bit = static_cast<int>((bank.lastBit + 1 + bankPicks_.below(7)) % 8);
        bank.lastBit = bit;
        --bank.reads;
        const CellOrigin &origin = origins[indices[pick]];
        bank.flippedCells.insert(origin.offset);
        dst[indices[pick]] ^= static_cast<uint8_t>(1u << bit);
        char why[80];
        std::snprintf(why, sizeof why, "%s bank 0x%X, read %u of %u", memoryName(origin.memory),
                      entry.first.second, bank.total - bank.reads, bank.total);
        lines.push_back(flipLine(origin.memory, origin.offset, bit, why));
    }

    if (rate_ > 0) {
        for (size_t i = 0; i < origins.size(); ++i) {
            if (origins[i].memory == CellOrigin::Memory::None)
                continue;
            // A gap can span reads: with 5 to go, a read of 3 cells leaves 2, and the next read's
            // third cell flips.
            if (untilRateFlip_ > 0) {
                --untilRateFlip_;
                continue;
            }
            const int bit = static_cast<int>(rateFlips_.below(8));
            dst[i] ^= static_cast<uint8_t>(1u << bit);
            lines.push_back(flipLine(origins[i].memory, origins[i].offset, bit, "rate"));
            untilRateFlip_ = nextGap();
        }
    }
    return lines;
}

} // namespace board
