// File names and other one-line text from outside, as the logs quote them.
#include "session/quoted_names.h"

#include <gtest/gtest.h>

namespace {

// A file name quoted in a line keeps to that line: its control characters,
// the line break and the tab among them, show as '?'; the line's own breaks
// and every name without a control character stay as they are.
TEST(QuotedNames, ANameWithControlCharactersKeepsToItsLine) {
    const QStringList names{"/tmp/a\n>Success!", "/tmp/a\n>Success!.gb", "/tmp/plain\tname", ""};
    const struct {
        const char *line;
        const char *shown;
    } cases[] = {
        {"Reading data from ROM to file:\n/tmp/a\n>Success!",
         "Reading data from ROM to file:\n/tmp/a?>Success!"},
        {"Read file :/tmp/a\n>Success!.gb", "Read file :/tmp/a?>Success!.gb"},
        {"/tmp/plain\tname: Not a regular file.", "/tmp/plain?name: Not a regular file."},
        {"no name\there\n", "no name\there\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withNamesOnOneLine(QString::fromUtf8(c.line), names).toStdString(), c.shown)
            << c.line;
    EXPECT_EQ(oneLineText(QStringLiteral("row \"\x1b[2J\"\n\tnext")).toStdString(),
              "row \"?[2J\"??next");
}

} // namespace
