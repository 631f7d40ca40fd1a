// The worker's log lines as kavo-cli prints them.
#include "cli/log_text.h"

#include <gtest/gtest.h>

namespace {

// Feeds log lines through plainLogText: span tags vanish in either letter case, with or without
// attributes, while a longer tag name, an unclosed tag or a bare less-than sign stays as it is.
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
    // Both \r\n and a lone \r come out as \n, and the final line end is dropped.
    for (const auto &c : cases)
        EXPECT_EQ(plainLogText(QString::fromUtf8(c.line)).toStdString(), c.plain) << c.line;
}

} // namespace
