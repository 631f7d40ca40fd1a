// The compiled-in table against the text it was generated from: every row,
// in file order, byte for byte, with zero padding after each field; the
// serials also in their own column.
#include "cart/game_database.h"
#include "cart/tab_fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> readRows(const char *path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line))
        rows.push_back(splitTabs(line));
    return rows;
}

template <size_t N> void expectField(const char (&field)[N], const std::string &text) {
    ASSERT_LT(text.size(), N);
    EXPECT_EQ(std::string(field, text.size()), text);
    for (size_t i = text.size(); i < N; ++i)
        ASSERT_EQ(field[i], '\0') << "padding byte " << i << " after \"" << text << "\"";
}

TEST(GameTable, HoldsEveryRowOfTheListInFileOrder) {
    const auto rows = readRows(KAVO_GAME_LIST);
    ASSERT_FALSE(rows.empty()) << "cannot read " << KAVO_GAME_LIST;
    const GameDatabase table = builtinGameDatabase();
    ASSERT_EQ(table.count, rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        ASSERT_EQ(rows[i].size(), 6u);
        const GameRecord &r = table.records[i];
        expectField(r.title, rows[i][0]);
        expectField(r.year, rows[i][1]);
        expectField(r.publisher, rows[i][2]);
        expectField(r.serial, rows[i][3]);
        expectField(table.serials[i], rows[i][3]);
        expectField(r.romSize, rows[i][4]);
        expectField(r.saveType, rows[i][5]);
    }
}

} // namespace
