/*
 * Turns a tab-separated data file into C++ source text. runTableGenerator reads the rows, hands
 * those with the right field count to the generator's row callback and keeps the entries in memory
 * until reading ends. If a row failed or there were none, it returns 1 before touching the output;
 * otherwise it joins prologue, entries, epilogue and trailer and passes them to writeReplacing.
 * cLiteral and isDecimalInRange stand apart: one formats and the other checks a single text.
 */
#include "cart/tools/table_generator.h"

#include "cart/tab_fields.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Written beside the target and renamed, so a failed run never leaves a
// half-written table that a later build would compile.
bool writeReplacing(const std::string &outputPath, const std::string &text) {
    const std::string temporaryPath = outputPath + ".tmp";
    {
        std::ofstream output(temporaryPath, std::ios::binary | std::ios::trunc);
        output << text;
        // Closing flushes the buffer, so the test below also catches an error that shows only with
        // the last bytes, such as a full disk.
        output.close();
        if (!output) {
            std::cerr << temporaryPath << ": cannot write\n";
            std::remove(temporaryPath.c_str());
            return false;
        }
    }
    if (std::rename(temporaryPath.c_str(), outputPath.c_str()) != 0) {
        std::cerr << outputPath << ": cannot replace\n";
        std::remove(temporaryPath.c_str());
        return false;
    }
    return true;
}

} // namespace

int runTableGenerator(const TableGenerator &generator, int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: " << generator.toolName << " INPUT.tsv OUTPUT.cpp\n";
        return 2;
    }
    const std::string inputPath = argv[1];
    const std::string outputPath = argv[2];

    std::vector<std::string> rows;
    bool ok = true;
    std::string error;
    const bool read = readTabFile(
        inputPath, generator.header, error,
        [&](const std::string &where, size_t lineNumber, const std::vector<std::string> &fields) {
            // The count is checked before the callback runs, so generator.row may index fields up
            // to fieldCount - 1.
            if (fields.size() != generator.fieldCount) {
                std::cerr << where << "expected " << generator.fieldCount
                          << " tab-separated fields, found " << fields.size() << "\n";
                ok = false;
                return true; // every bad row is named, not only the first
            }
            std::ostringstream entry;
            if (!generator.row(where, fields, entry)) {
                ok = false;
                return true;
            }
            entry << " // line " << lineNumber << "\n";
            rows.push_back(entry.str());
            return true;
        });
    if (!read) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!ok)
        return 1;
    if (rows.empty()) {
        std::cerr << inputPath << ": no rows\n";
        return 1;
    }

    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path; "data/games.tsv" becomes "games.tsv".
    const std::string inputName = inputPath.substr(inputPath.find_last_of("/\\") + 1);
    if (generator.sortRows)
        std::sort(rows.begin(), rows.end());
    std::string text = "// Generated at build time from " + inputName +
                       "; edit the data, not this.\n" + generator.prologue;
    for (const std::string &row : rows)
        text += row;
    text += generator.epilogue;
    if (generator.trailer)
        text += generator.trailer();
    return writeReplacing(outputPath, text) ? 0 : 1;
}

std::string cLiteral(const std::string &text) {
    std::string out = "\"";
    // As unsigned char, bytes from 0x80 up stay positive and fit three octal digits: 0xC3 0xA9
    // becomes \303\251.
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

bool isDecimalInRange(const std::string &text, unsigned long long max) {
    // Nineteen digits are at most 9999999999999999999, below the 64-bit limit
    // 18446744073709551615, so std::stoull cannot overflow. Refusing a leading '0' also excludes
    // zero itself.
    if (text.empty() || text.size() > 19 || text[0] == '0')
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return std::stoull(text) <= max;
}
