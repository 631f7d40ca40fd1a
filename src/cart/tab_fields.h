// The data lists (data/*.tsv) are tab-separated; a row's fields are what lies
// between its tabs, empty ones included, so a missing column shows as a
// short row instead of shifting the others.
#pragma once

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
