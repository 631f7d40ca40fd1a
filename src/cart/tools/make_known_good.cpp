// Build-time generator: turns the list of known-good GBA dumps (tab-separated
// text: game code, CRC-32, size, title) into a constant C++ table.
//
//   make_known_good INPUT.tsv OUTPUT.cpp
//
// Exits non-zero, naming the file, line and field, when a row is malformed;
// the output is then not written, so the build stops.

#include "table_generator.h"

#include <cstdio>
#include <iostream>
#include <set>
#include <tuple>

namespace {

// The header's game code: four upper-case letters or digits.
bool isGameCode(const std::string &text) {
    if (text.size() != 4)
        return false;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool isCrc(const std::string &text) {
    if (text.size() != 8)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A GBA ROM is at most 32 MiB; anything else in the size column is a typo.
constexpr unsigned long long kLargestRom = 32ull << 20;

std::set<std::tuple<std::string, unsigned long, unsigned long>> seen;

bool dumpRow(const std::string &where, const std::vector<std::string> &fields, std::ostream &out) {
    bool ok = true;
    if (!isGameCode(fields[0])) {
        std::cerr << where << "code \"" << fields[0]
                  << "\" is not a game code (4 upper-case letters or digits)\n";
        ok = false;
    }
    if (!isCrc(fields[1])) {
        std::cerr << where << "crc32 \"" << fields[1] << "\" is not 8 hexadecimal digits\n";
        ok = false;
    }
    if (!isDecimalInRange(fields[2], kLargestRom)) {
        std::cerr << where << "romSize \"" << fields[2]
                  << "\" is not a byte count of at most 32 MiB\n";
        ok = false;
    }
    if (fields[3].empty()) {
        std::cerr << where << "title is empty\n";
        ok = false;
    }
    if (!ok)
        return false;
    const unsigned long crc = std::stoul(fields[1], nullptr, 16);
    const unsigned long size = std::stoul(fields[2]);
    if (!seen.insert({fields[0], crc, size}).second) {
        std::cerr << where << "code, crc32 and romSize repeat an earlier row\n";
        return false;
    }
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "0x%08lXu", crc);
    out << "    {" << cLiteral(fields[0]) << ", " << crcText << ", " << size << "u, "
        << cLiteral(fields[3]) << "},";
    return true;
}

} // namespace

int main(int argc, char **argv) {
    TableGenerator generator{"make_known_good",
                             "code\tcrc32\tromSize\ttitle",
                             4,
                             dumpRow,
                             "#include \"known_good.h\"\n\n"
                             "namespace {\n\n"
                             "const KnownGoodDump kDumps[] = {\n",
                             "};\n\n"
                             "} // namespace\n\n"
                             "KnownGoodList builtinKnownGoodList() {\n"
                             "    return {kDumps, sizeof(kDumps) / sizeof(kDumps[0])};\n"
                             "}\n"};
    return runTableGenerator(generator, argc, argv);
}
