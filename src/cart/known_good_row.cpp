/*
 * Checks the six text fields of a row and converts them to typed values. The checks gather a
 * message for each bad field instead of stopping at the first, and conversion starts only when
 * there are none. The number conversions and hexDigit depend on this order, as they do not
 * validate their input themselves.
 */
#include "cart/known_good_row.h"

namespace {

bool isHex(const std::string &text, size_t digits) {
    if (text.size() != digits)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Stricter than the header decoder's function of this name, which accepts any visible ASCII
// character.
bool isGameCode(const std::string &text) {
    if (text.size() != 4)
        return false;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A decimal byte count without leading zero; GBA ROMs end at 32 MiB and
// GB/GBC ones well below, so anything larger is a typo.
bool isSize(const std::string &text) {
    // Nine digits at most keep std::stoul from overflowing, while the limit, 33554432, has eight.
    // Refusing a leading zero also refuses a size of 0.
    if (text.empty() || text.size() > 9 || text[0] == '0')
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return std::stoul(text) <= (32ul << 20);
}

// Expects a digit isHex has accepted; whatever is not 0-9 or a-f is taken as upper case.
uint8_t hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    return static_cast<uint8_t>(c - 'A' + 10);
}

} // namespace

std::vector<std::string> parseKnownGoodRow(const std::vector<std::string> &fields,
                                           KnownGoodRow &row) {
    std::vector<std::string> problems;
    // Must return at once, since the checks below index fields 0 to 5.
    if (fields.size() != kKnownGoodFieldCount) {
        problems.push_back("expected " + std::to_string(kKnownGoodFieldCount) +
                           " tab-separated fields, found " + std::to_string(fields.size()));
        return problems;
    }
    const std::string &system = fields[0];
    if (system != "gb" && system != "gbc" && system != "gba")
        problems.push_back("system \"" + system + "\" is not gb, gbc or gba");
    // An empty code is accepted for every system, GBA included; a non-empty one only for "gba".
    if (!fields[1].empty() && (system != "gba" || !isGameCode(fields[1])))
        problems.push_back("code \"" + fields[1] +
                           "\" is not a GBA game code (4 upper-case letters or digits)");
    if (!isSize(fields[2]))
        problems.push_back("size \"" + fields[2] + "\" is not a byte count of at most 32 MiB");
    if (!isHex(fields[3], 8))
        problems.push_back("crc32 \"" + fields[3] + "\" is not 8 hexadecimal digits");
    if (!isHex(fields[4], 40))
        problems.push_back("sha1 \"" + fields[4] + "\" is not 40 hexadecimal digits");
    if (fields[5].empty())
        problems.push_back("title is empty");
    if (!problems.empty())
        return problems;

    row.system = system;
    row.code = fields[1];
    row.size = static_cast<uint32_t>(std::stoul(fields[2]));
    row.crc32 = static_cast<uint32_t>(std::stoul(fields[3], nullptr, 16));
    // Two digits make a byte, high half first: "A5" gives 10 << 4 | 5 = 165.
    for (size_t i = 0; i < 20; ++i)
        row.sha1[i] =
            static_cast<uint8_t>(hexDigit(fields[4][2 * i]) << 4 | hexDigit(fields[4][2 * i + 1]));
    row.title = fields[5];
    return problems;
}
