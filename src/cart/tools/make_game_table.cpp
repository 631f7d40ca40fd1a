// Build-time generator: turns the GBA release list (tab-separated text) into
// the C++ table of GameRecords that is compiled into the program.
//
//   make_game_table INPUT.tsv OUTPUT.cpp
//
// Exits non-zero, naming the file, line and field, when a row does not fit
// the record layout; the output is then not written, so the build stops.

#include "cart/tools/table_generator.h"

#include <iostream>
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
constexpr size_t kRomSizeField = 4;
constexpr size_t kSerialField = 3;

// The serials, row by row, for the look-up's own compact column.
std::vector<std::string> serials;

std::string expectedHeader() {
    std::string header;
    for (size_t i = 0; i < kFieldCount; ++i)
        header += (i ? "\t" : "") + std::string(kFields[i].name);
    return header;
}

bool recordRow(const std::string &where, const std::vector<std::string> &fields,
               std::ostream &out) {
    bool ok = true;
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (fields[i].size() >= kFields[i].width) {
            std::cerr << where << kFields[i].name << " is " << fields[i].size() << " bytes; its "
                      << kFields[i].width << "-byte field holds at most " << kFields[i].width - 1
                      << " and a closing zero byte\n";
            ok = false;
        }
    }
    // The size must be a positive byte count: a record whose size reads as 0
    // would look to the decoder like no record at all.
    if (!isDecimalInRange(fields[kRomSizeField], 0xFFFFFFFFull)) {
        std::cerr << where << "romSize \"" << fields[kRomSizeField]
                  << "\" is not a byte count (decimal, non-zero, 32-bit)\n";
        ok = false;
    }
    if (!ok)
        return false;
    out << "    {" << cLiteral(fields[0]);
    for (size_t i = 1; i < kFieldCount; ++i)
        out << ", " << cLiteral(fields[i]);
    out << "},";
    serials.push_back(fields[kSerialField]);
    return true;
}

std::string serialColumn() {
    std::string text = "\nnamespace {\n\nconst char kSerials[][" +
                       std::to_string(kFields[kSerialField].width) + "] = {\n";
    for (const std::string &serial : serials)
        text += "    " + cLiteral(serial) + ",\n";
    text += "};\n\n} // namespace\n\n"
            "GameDatabase builtinGameDatabase() {\n"
            "    return {kRecords, sizeof(kRecords) / sizeof(kRecords[0]), kSerials};\n"
            "}\n";
    return text;
}

} // namespace

int main(int argc, char **argv) {
    TableGenerator generator{"make_game_table",
                             expectedHeader(),
                             kFieldCount,
                             recordRow,
                             "#include \"cart/game_database.h\"\n\n"
                             "namespace {\n\n"
                             "const GameRecord kRecords[] = {\n",
                             "};\n\n"
                             "} // namespace\n",
                             false,
                             serialColumn};
    return runTableGenerator(generator, argc, argv);
}
