// Build-time generator: turns the list of known-good GB, GBC and GBA dumps
// (tab-separated text: system, game code, size, CRC-32, SHA-1, title) into a
// constant C++ table sorted by size and CRC-32 for binary search.
//
//   make_known_good INPUT.tsv OUTPUT.cpp
//
// Exits non-zero, naming the file, line and field, when a row is malformed;
// the output is then not written, so the build stops.

#include "cart/known_good_row.h"
#include "cart/tools/table_generator.h"

#include <cstdio>
#include <iostream>
#include <set>
#include <utility>

namespace {

// The look-up finds one entry per size and CRC-32; a second would never be
// reached.
std::set<std::pair<uint32_t, uint32_t>> seen;

// Every title, each followed by a zero byte, in the file's order; the
// entries, sorted by key, hold where theirs starts.
std::string titles;

const char *systemName(const std::string &system) {
    if (system == "gba")
        return "KnownGoodSystem::Gba";
    return system == "gbc" ? "KnownGoodSystem::Gbc" : "KnownGoodSystem::Gb";
}

bool dumpRow(const std::string &where, const std::vector<std::string> &fields, std::ostream &out) {
    KnownGoodRow row;
    const std::vector<std::string> problems = parseKnownGoodRow(fields, row);
    for (const std::string &problem : problems)
        std::cerr << where << problem << "\n";
    if (!problems.empty())
        return false;
    if (!seen.insert({row.size, row.crc32}).second) {
        std::cerr << where << "size and crc32 repeat an earlier row\n";
        return false;
    }
    // Fixed-width hex first: the text order of the entries is their key order.
    char key[32];
    std::snprintf(key, sizeof key, "{0x%08lXu, 0x%08lXu, {", static_cast<unsigned long>(row.size),
                  static_cast<unsigned long>(row.crc32));
    out << "    " << key;
    for (size_t i = 0; i < sizeof row.sha1; ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%s0x%02X", i == 0 ? "" : ",", row.sha1[i]);
        out << byte;
    }
    out << "}, " << systemName(row.system) << ", " << cLiteral(row.code) << ", " << titles.size()
        << "u},";
    titles += row.title;
    titles += '\0';
    return true;
}

// The titles as one array, a literal per title: no pointer anywhere in the
// table, so nothing in it is patched when the program loads.
std::string titleArray() {
    std::string text = "\nnamespace {\n\nconst char kTitles[] =\n";
    size_t start = 0;
    while (start < titles.size()) {
        const size_t end = titles.find('\0', start);
        text += "    " + cLiteral(titles.substr(start, end - start + 1)) + "\n";
        start = end + 1;
    }
    text += "    ;\n\n} // namespace\n\n"
            "KnownGoodList builtinKnownGoodList() {\n"
            "    return {kDumps, sizeof(kDumps) / sizeof(kDumps[0]), kTitles};\n"
            "}\n";
    return text;
}

} // namespace

int main(int argc, char **argv) {
    TableGenerator generator{"make_known_good",
                             kKnownGoodColumns,
                             kKnownGoodFieldCount,
                             dumpRow,
                             "#include \"cart/known_good.h\"\n\n"
                             "namespace {\n\n"
                             "const KnownGoodDump kDumps[] = {\n",
                             "};\n\n"
                             "} // namespace\n",
                             true,
                             titleArray};
    return runTableGenerator(generator, argc, argv);
}
