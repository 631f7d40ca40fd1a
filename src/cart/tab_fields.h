// The data lists (data/*.tsv) are tab-separated; a row's fields are what lies
// between its tabs, empty ones included, so a missing column shows as a
// short row instead of shifting the others.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

inline std::vector<std::string> splitTabs(const std::string &line) {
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

// One row of a data list: where is "PATH:LINE: " for messages. False stops
// the reading (the row says why in its own words).
using TabRowReader = std::function<bool(const std::string &where, size_t lineNumber,
                                        const std::vector<std::string> &fields)>;

// Reads the list at path, whose first line must be columns, and hands every
// later line to row. A carriage return before a line's end is dropped, so a
// list saved with Windows line ends reads the same. False, with error set,
// when the file cannot be opened, is empty or names other columns; false with
// error untouched when row stopped it.
inline bool readTabFile(const std::string &path, const std::string &columns, std::string &error,
                        const TabRowReader &row) {
    std::ifstream input(path, std::ios::binary);
    if (!input) {
        error = path + ": cannot open";
        return false;
    }
    std::string line;
    size_t lineNumber = 0;
    while (std::getline(input, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        if (lineNumber == 1) {
            if (line != columns) {
                error = where + "the first line must be the column names \"" + columns +
                        "\" (tab-separated)";
                return false;
            }
            continue;
        }
        if (!row(where, lineNumber, splitTabs(line)))
            return false;
    }
    if (lineNumber == 0) {
        error = path + ": empty file";
        return false;
    }
    return true;
}
