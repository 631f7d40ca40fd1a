/*
 * Finds a dump by its size and CRC-32 in a list sorted on that pair, and builds such a list from a
 * text file. One ordering function serves both the sort after loading and the binary search, so
 * the two can't disagree. Loading checks rows one by one, collects entries and titles, then sorts
 * and refuses repeated pairs. The search relies on that order and uniqueness without checking
 * them.
 */
#include "cart/known_good.h"

#include "cart/known_good_row.h"
#include "cart/tab_fields.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <tuple>

namespace {

// Size decides first and the CRC-32 only breaks ties: size 512 with CRC 0xFFFFFFFF comes before
// size 1024 with CRC 0.
bool before(const KnownGoodDump &dump, uint32_t romSize, uint32_t crc32) {
    return std::tie(dump.romSize, dump.crc32) < std::tie(romSize, crc32);
}

// Any other name becomes Gb, so the row must have passed parseKnownGoodRow first.
KnownGoodSystem systemOf(const std::string &name) {
    if (name == "gba")
        return KnownGoodSystem::Gba;
    return name == "gbc" ? KnownGoodSystem::Gbc : KnownGoodSystem::Gb;
}

} // namespace

KnownGoodMatch findKnownGoodDump(const KnownGoodList &list, bool gba, uint32_t romSize,
                                 uint32_t crc32, const uint8_t sha1[20]) {
    const KnownGoodDump *end = list.dumps + list.count;
    const KnownGoodDump *found =
        std::lower_bound(list.dumps, end, std::make_pair(romSize, crc32),
                         [](const KnownGoodDump &dump, const std::pair<uint32_t, uint32_t> &key) {
                             return before(dump, key.first, key.second);
                         });
    KnownGoodMatch match;
    // lower_bound gives the first entry not below the key, which may be a larger one or the end,
    // as in an empty list.
    if (found == end || found->romSize != romSize || found->crc32 != crc32)
        return match;
    if ((found->system == KnownGoodSystem::Gba) != gba)
        return match;
    match.dump = found;
    // A differing SHA-1 still returns the entry, so callers must test sha1Matches as well as dump.
    match.sha1Matches = std::memcmp(found->sha1, sha1, sizeof found->sha1) == 0;
    return match;
}

bool KnownGoodFile::load(const std::string &path, std::string &error) {
    dumps_.clear();
    titles_.clear();
    const bool read =
        readTabFile(path, kKnownGoodColumns, error,
                    [&](const std::string &where, size_t, const std::vector<std::string> &fields) {
                        KnownGoodRow row;
                        const std::vector<std::string> problems = parseKnownGoodRow(fields, row);
                        if (!problems.empty()) {
                            error = where + problems.front();
                            return false;
                        }
                        // Keeps the offsets within the 32 bits of titleAt, counting the closing
                        // zero byte.
                        if (titles_.size() > UINT32_MAX - row.title.size() - 1) {
                            error = where + "the titles are too long for one list";
                            return false;
                        }
                        KnownGoodDump dump{};
                        dump.titleAt = static_cast<uint32_t>(titles_.size());
                        titles_ += row.title;
                        titles_ += '\0';
                        dump.romSize = row.size;
                        dump.crc32 = row.crc32;
                        std::memcpy(dump.sha1, row.sha1, sizeof dump.sha1);
                        dump.system = systemOf(row.system);
                        // The extra byte is the terminator; a checked code has at most four
                        // characters, so it fits code[5].
                        std::memcpy(dump.code, row.code.c_str(), row.code.size() + 1);
                        dumps_.push_back(dump);
                        return true;
                    });
    if (!read) {
        dumps_.clear();
        titles_.clear();
        return false;
    }
    std::sort(dumps_.begin(), dumps_.end(), [](const KnownGoodDump &a, const KnownGoodDump &b) {
        return before(a, b.romSize, b.crc32);
    });
    // Sorting has made equal keys neighbours, so comparing adjacent entries finds every repeat.
    const auto repeated = std::adjacent_find(
        dumps_.begin(), dumps_.end(), [](const KnownGoodDump &a, const KnownGoodDump &b) {
            return a.romSize == b.romSize && a.crc32 == b.crc32;
        });
    if (repeated != dumps_.end()) {
        // titleAt moved with its entry in the sort and still finds the title; the message is built
        // before clear() invalidates the iterator.
        error = path + ": two rows have the size and crc32 of \"" +
                std::string(titles_.c_str() + repeated->titleAt) + "\"";
        dumps_.clear();
        return false;
    }
    return true;
}
