// Build-time generator: turns the GBA release list (tab-separated text) into
// the C++ table of GameRecords that is compiled into the program.
//
//   make_game_table INPUT.tsv OUTPUT.cpp
//
// Exits non-zero, naming the file, line and field, when a row does not fit
// the record layout; the output is then not written, so the build stops.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Field {
    const char *name;
    size_t width; // bytes in the record, including at least one zero byte
};

// Column order of the text file and widths of the 250-byte record.
const Field kFields[] = {
    {"title", 140}, {"year", 10},    {"publisher", 30},
    {"serial", 40}, {"romSize", 10}, {"saveType", 20},
};
constexpr size_t kFieldCount = sizeof(kFields) / sizeof(kFields[0]);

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

std::string expectedHeader() {
    std::string header;
    for (size_t i = 0; i < kFieldCount; ++i)
        header += (i ? "\t" : "") + std::string(kFields[i].name);
    return header;
}

// The size must be a positive byte count: a record whose size reads as 0
// would look to the decoder like no record at all.
bool isByteCount(const std::string &text) {
    if (text.empty() || text.size() > 10 || text[0] == '0')
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return std::stoull(text) <= 0xFFFFFFFFull;
}

// A C++ string literal; every byte outside printable ASCII (the UTF-8 of
// accented titles included) as a three-digit octal escape, which cannot run
// into a following digit the way a hex escape would.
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
        std::cerr << "usage: make_game_table INPUT.tsv OUTPUT.cpp\n";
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
    size_t lineNumber = 0;
    size_t recordCount = 0;
    bool ok = true;
    std::string line;
    while (std::getline(input, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = inputPath + ":" + std::to_string(lineNumber) + ": ";
        if (lineNumber == 1) {
            if (line != expectedHeader()) {
                std::cerr << where << "the first line must be the column names \""
                          << expectedHeader() << "\" (tab-separated)\n";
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
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (parts[i].size() >= kFields[i].width) {
                std::cerr << where << kFields[i].name << " is " << parts[i].size() << " bytes; its "
                          << kFields[i].width << "-byte field holds at most "
                          << kFields[i].width - 1 << " and a closing zero byte\n";
                ok = false;
            }
        }
        if (!isByteCount(parts[4])) {
            std::cerr << where << "romSize \"" << parts[4]
                      << "\" is not a byte count (decimal, non-zero, 32-bit)\n";
            ok = false;
        }
        rows << "    {" << literal(parts[0]);
        for (size_t i = 1; i < kFieldCount; ++i)
            rows << ", " << literal(parts[i]);
        rows << "}, // line " << lineNumber << "\n";
        ++recordCount;
    }
    if (lineNumber == 0) {
        std::cerr << inputPath << ": empty file\n";
        return 1;
    }
    if (!ok)
        return 1;
    if (recordCount == 0) {
        std::cerr << inputPath << ": no records\n";
        return 1;
    }

    // Written beside the target and renamed, so a failed run never leaves a
    // half-written table that a later build would compile.
    const std::string temporaryPath = outputPath + ".tmp";
    {
        std::ofstream output(temporaryPath, std::ios::binary | std::ios::trunc);
        const std::string inputName = inputPath.substr(inputPath.find_last_of("/\\") + 1);
        output << "// Generated at build time from " << inputName << "; edit the data, not this.\n"
               << "#include \"game_database.h\"\n\n"
               << "namespace {\n\n"
               << "const GameRecord kRecords[] = {\n"
               << rows.str() << "};\n\n"
               << "} // namespace\n\n"
               << "GameDatabase builtinGameDatabase() {\n"
               << "    return {kRecords, sizeof(kRecords) / sizeof(kRecords[0])};\n"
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
