// Build-time generator: turns the list of known-good GBA dumps (tab-separated
// text: game code, CRC-32, size, title) into a constant C++ table.
//
//   make_known_good INPUT.tsv OUTPUT.cpp
//
// Exits non-zero, naming the file, line and field, when a row is malformed;
// the output is then not written, so the build stops.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const char *const kHeader = "code\tcrc32\tromSize\ttitle";
constexpr size_t kFieldCount = 4;

std::vector<std::string> splitTabs(const std::string &line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}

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
bool isRomSize(const std::string &text) {
    if (text.empty() || text.size() > 8 || text[0] == '0')
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return std::stoul(text) <= (32ul << 20);
}

// Printable ASCII as is, every other byte (UTF-8 of accented titles) as a
// three-digit octal escape, which cannot run into a following digit.
std::string literal(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: make_known_good INPUT.tsv OUTPUT.cpp\n";
        return 2;
    }
    const std::string inputPath = argv[1];
    const std::string outputPath = argv[2];

    std::ifstream input(inputPath, std::ios::binary);
    if (!input) {
        std::cerr << inputPath << ": cannot open\n";
        return 1;
    }

    std::ostringstream rows;
    std::set<std::tuple<std::string, unsigned long, unsigned long>> seen;
    size_t lineNumber = 0;
    size_t rowCount = 0;
    bool ok = true;
    std::string line;
    while (std::getline(input, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = inputPath + ":" + std::to_string(lineNumber) + ": ";
        if (lineNumber == 1) {
            if (line != kHeader) {
                std::cerr << where << "the first line must be the column names \"" << kHeader
                          << "\" (tab-separated)\n";
                return 1;
            }
            continue;
        }
        const std::vector<std::string> parts = splitTabs(line);
        if (parts.size() != kFieldCount) {
            std::cerr << where << "expected " << kFieldCount << " tab-separated fields, found "
                      << parts.size() << "\n";
            ok = false;
            continue;
        }
        bool rowOk = true;
        if (!isGameCode(parts[0])) {
            std::cerr << where << "code \"" << parts[0]
                      << "\" is not a game code (4 upper-case letters or digits)\n";
            rowOk = false;
        }
        if (!isCrc(parts[1])) {
            std::cerr << where << "crc32 \"" << parts[1] << "\" is not 8 hexadecimal digits\n";
            rowOk = false;
        }
        if (!isRomSize(parts[2])) {
            std::cerr << where << "romSize \"" << parts[2]
                      << "\" is not a byte count of at most 32 MiB\n";
            rowOk = false;
        }
        if (parts[3].empty()) {
            std::cerr << where << "title is empty\n";
            rowOk = false;
        }
        if (!rowOk) {
            ok = false;
            continue;
        }
        const unsigned long crc = std::stoul(parts[1], nullptr, 16);
        const unsigned long size = std::stoul(parts[2]);
        if (!seen.insert({parts[0], crc, size}).second) {
            std::cerr << where << "code, crc32 and romSize repeat an earlier row\n";
            ok = false;
            continue;
        }
        char crcText[16];
        std::snprintf(crcText, sizeof crcText, "0x%08lXu", crc);
        rows << "    {" << literal(parts[0]) << ", " << crcText << ", " << size << "u, "
             << literal(parts[3]) << "}, // line " << lineNumber << "\n";
        ++rowCount;
    }
    if (lineNumber == 0) {
        std::cerr << inputPath << ": empty file\n";
        return 1;
    }
    if (!ok)
        return 1;
    if (rowCount == 0) {
        std::cerr << inputPath << ": no rows\n";
        return 1;
    }

    // Written beside the target and renamed, so a failed run never leaves a
    // half-written table that a later build would compile.
    const std::string temporaryPath = outputPath + ".tmp";
    {
        std::ofstream output(temporaryPath, std::ios::binary | std::ios::trunc);
        const std::string inputName = inputPath.substr(inputPath.find_last_of("/\\") + 1);
        output << "// Generated at build time from " << inputName << "; edit the data, not this.\n"
               << "#include \"known_good.h\"\n\n"
               << "namespace {\n\n"
               << "const KnownGoodDump kDumps[] = {\n"
               << rows.str() << "};\n\n"
               << "} // namespace\n\n"
               << "KnownGoodList builtinKnownGoodList() {\n"
               << "    return {kDumps, sizeof(kDumps) / sizeof(kDumps[0])};\n"
               << "}\n";
        output.close();
        if (!output) {
            std::cerr << temporaryPath << ": cannot write\n";
            std::remove(temporaryPath.c_str());
            return 1;
        }
    }
    if (std::rename(temporaryPath.c_str(), outputPath.c_str()) != 0) {
        std::cerr << outputPath << ": cannot replace\n";
        std::remove(temporaryPath.c_str());
        return 1;
    }
    return 0;
}
