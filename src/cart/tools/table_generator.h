// The common frame of the build-time generators that compile a tab-separated
// data file into a constant C++ table: read and check the rows, and write the
// source only when every row was good, so a bad row stops the build.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct TableGenerator {
    const char *toolName; // for the usage line
    std::string header;   // the exact first line (tab-separated column names)
    size_t fieldCount;    // fields of every following row
    // Checks one row and, when it is good, appends its table entry to out.
    // where is "FILE:LINE: " for messages on stderr. False rejects the row.
    std::function<bool(const std::string &where, const std::vector<std::string> &fields,
                       std::ostream &out)>
        row;
    // The generated file around the entries: text before and after them.
    std::string prologue;
    std::string epilogue;
    // Entries in the byte order of their text rather than the file's order,
    // for a table searched by the key its entries start with.
    bool sortRows = false;
    // More text after the epilogue, asked for once every row is in: for a
    // table whose rows gather something of their own (a column kept apart).
    std::function<std::string()> trailer;
};

// Runs the generator for "TOOL INPUT.tsv OUTPUT.cpp"; the process exit code.
int runTableGenerator(const TableGenerator &generator, int argc, char **argv);

// A C++ string literal; every byte outside printable ASCII (the UTF-8 of
// accented titles included) as a three-digit octal escape, which cannot run
// into a following digit the way a hex escape would.
std::string cLiteral(const std::string &text);

// True when text is a decimal number without leading zero, from 1 to max.
bool isDecimalInRange(const std::string &text, unsigned long long max);
