// The worker's log lines as kavo-cli prints them.
#include "cli/log_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PlainLogText, SpanTagsGoAndEverythingElseStays) {
    const struct {
        const char *line;
        const char *plain;
    } cases[] = {
        {"<span style=\"color: #ffcc00;\">KDX</span> ok", "KDX ok"},
        {"<SPAN class=a>one</Span> <span>two</span>", "one two"},
        {"a <span\tstyle=x>b</span>", "a b"},
        {"<spanner>x</spanner> <b>bold</b>", "<spanner>x</spanner> <b>bold</b>"},
        {"an open <span style=x never closed", "an open <span style=x never closed"},
        {"x < y <span>and</span> y > z", "x < y and y > z"},
        {"<<span>>", "<>"},
        {"two\r\nlines\rend\n", "two\nlines\nend"},
        {"<hr><br>", "----------------------------------------"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plainLogText(QString::fromUtf8(c.line)).toStdString(), c.plain) << c.line;
}

// A file name quoted in a line keeps to that line: its control characters,
// the line break and the tab among them, show as '?'; the line's own breaks
// and every name without a control character stay as they are.
TEST(WithNamesShown, ANameWithControlCharactersKeepsToItsLine) {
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
        EXPECT_EQ(withNamesShown(QString::fromUtf8(c.line), names).toStdString(), c.shown)
            << c.line;
    EXPECT_EQ(oneLineSafe(QStringLiteral("row \"\x1b[2J\"\n\tnext")).toStdString(),
              "row \"?[2J\"??next");
}

} // namespace
