// Text builders of the CLI: coloured lines, the progress line and the escaping of control
// characters.

#include "output.h"
#include "printable_text.h"
#include "progress_bar.h"

#include <gtest/gtest.h>

namespace quillmere::cli {
namespace {

TEST(Output, LogLinesAreColouredByTypeOnlyWhenAsked)
{
    const std::vector<std::pair<LogType, std::string>> cases = {
        {LogType::info, ""},
        {LogType::success, "\x1b[32m"},
        {LogType::error, "\x1b[31m"},
        {LogType::warning, "\x1b[33m"},
    };
    for (const auto& [type, code] : cases) {
        const std::string message = "Moved: \xc3\xa9t\xc3\xa9.jpg";
        const LogLine entry(message, type);
        const std::string plain = message + "\n";
        EXPECT_EQ(formatLogLine(entry, true), code.empty() ? plain : code + message + "\x1b[0m\n");
        EXPECT_EQ(formatLogLine(entry, false), plain);
    }
}

TEST(Output, ColourNeedsATerminalAndNoNoColor)
{
    EXPECT_TRUE(colourWanted(true, nullptr));
    EXPECT_TRUE(colourWanted(true, ""));
    EXPECT_FALSE(colourWanted(true, "1"));
    EXPECT_FALSE(colourWanted(false, nullptr));
}

TEST(ProgressLine, FillsTheBarAndKeepsToTheWidth)
{
    EXPECT_EQ(renderProgressLine(0, 40, "", 80), "[........................] 0/40");
    EXPECT_EQ(renderProgressLine(20, 40, "photo.jpg", 80), "[############............] 20/40  photo.jpg");
    EXPECT_EQ(renderProgressLine(40, 40, "z", 80), "[########################] 40/40  z");
    EXPECT_EQ(renderProgressLine(0, 0, "", 80), "[........................] 0/0");

    // A long name is cut at a code point, with an ellipsis, to the width.
    const std::string name = "\xc3\xa9t\xc3\xa9-photo-with-a-long-name.jpg"; // "été-photo-…"
    const std::string line = renderProgressLine(1, 2, name, 40);
    EXPECT_EQ(line, "[############............] 1/2  \xc3\xa9t\xc3\xa9-pho\xe2\x80\xa6");

    // The line is drawn on a terminal: a name cannot move the cursor or clear the screen.
    EXPECT_EQ(renderProgressLine(1, 2, "\r\x1b[2Jx", 80), "[############............] 1/2  \\r\\x1b[2Jx");
}

TEST(PrintableText, EscapesControlCharactersAndNothingElse)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain name.txt", "plain name.txt"},
        {"tab\tline\nreturn\r", "tab\\tline\\nreturn\\r"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x80 \xc2\x9f", "c1 \\xc2\\x80 \\xc2\\x9f"},
        // Printable neighbours stay: U+00A0, U+00E9, U+20AC (its middle byte is 0x82), a backslash.
        {"\xc2\xa0 \xc3\xa9 \xe2\x82\xac a\\b", "\xc2\xa0 \xc3\xa9 \xe2\x82\xac a\\b"},
        // Bytes that are not UTF-8 are replaced first, so a lone 0x9B (CSI on an 8-bit terminal)
        // is never printed.
        {"lone \x9b", "lone \xef\xbf\xbd"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(printableText(text), shown) << testing::PrintToString(text);
    }
}

} // namespace
} // namespace quillmere::cli
