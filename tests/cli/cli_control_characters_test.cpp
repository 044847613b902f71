// Names holding control characters, run as a child process: people see them escaped, so a name
// cannot drive their terminal; --json keeps them exact.

#include "sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quillmere::test {
namespace {

using Json = nlohmann::json;

struct Name {
    std::string raw;
    std::string shown;
};

const std::vector<Name> controlNames = {
    {"\x1b]0;pwned\x07.txt", "\\x1b]0;pwned\\x07.txt"}, // sets the window title
    {"\x1b[31mred.txt", "\\x1b[31mred.txt"},
    {"line\nbreak.txt", "line\\nbreak.txt"},
    {"tab\tand\rreturn.txt", "tab\\tand\\rreturn.txt"},
    {"del\x7f.txt", "del\\x7f.txt"},
    {"csi\xc2\x9b"
     "2J.txt",
     "csi\\xc2\\x9b2J.txt"}, // U+009B, the one-character CSI
    // Printable text stays as it is, a backslash and the bytes 0x80-0x9F inside a character too.
    {"caf\xc3\xa9 \xe2\x82\xac back\\slash.txt", "caf\xc3\xa9 \xe2\x82\xac back\\slash.txt"},
};

/// Where `text` holds a control character other than the line breaks and the CLI's own
/// colour codes, or npos.
std::size_t rawControl(std::string text)
{
    for (const std::string code : {"\x1b[32m", "\x1b[0m"}) {
        for (auto at = text.find(code); at != std::string::npos; at = text.find(code, at)) {
            text.erase(at, code.size());
        }
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' || byte == '\r') {
            continue;
        }
        if (byte < 0x20 || byte == 0x7f) {
            return i;
        }
        if (byte == 0xc2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80) {
            return i;
        }
    }
    return std::string::npos;
}

bool hasLine(const std::string& text, const std::string& line)
{
    const auto all = lines(text);
    return std::find(all.begin(), all.end(), line) != all.end();
}

TEST(CliControlCharacters, HumanOutputEscapesThemAndJsonKeepsThemExact)
{
    Sandbox box;
    for (const auto& name : controlNames) {
        box.write("src/sub/" + name.raw);
    }
    const std::string src = (box / "src").string();

    const ChildOutput scan = box.run({"scan", src});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_EQ(rawControl(scan.out), std::string::npos) << scan.out;
    for (const auto& name : controlNames) {
        EXPECT_NE(scan.out.find("  sub/" + name.shown + "\n"), std::string::npos) << name.shown << " in\n" << scan.out;
    }

    const ChildOutput scanJson = box.run({"scan", src, "--json"});
    ASSERT_EQ(scanJson.exitCode, 0) << scanJson.err;
    std::set<std::string> listed;
    for (const auto& file : parseJson(scanJson)) {
        listed.insert(file.at("name").get<std::string>());
    }
    std::set<std::string> raw;
    for (const auto& name : controlNames) {
        raw.insert(name.raw);
    }
    EXPECT_EQ(listed, raw);

    const ChildOutput copyJson = box.run({"flatten", src, "--dest", (box / "json").string(), "--copy", "--json"});
    ASSERT_EQ(copyJson.exitCode, 0) << copyJson.err;
    const Json copyResult = parseJson(copyJson);
    std::multiset<std::string> copied;
    for (const auto& entry : linesOf(copyResult, "placed")) {
        copied.insert(lastName(entry.at("dest")));
    }
    for (const auto& name : controlNames) {
        EXPECT_EQ(copied.count(name.raw), 1u) << name.shown;
    }

    // On a terminal the CLI's own colours stay around the escaped name.
    const ChildOutput coloured = box.run({"flatten", src, "--dest", (box / "tty").string(), "--copy"}, {}, true);
    ASSERT_EQ(coloured.exitCode, 0) << coloured.out;
    EXPECT_EQ(rawControl(coloured.out), std::string::npos) << coloured.out;
    EXPECT_NE(coloured.out.find("\x1b[32mCopied: \\x1b[31mred.txt\x1b[0m"), std::string::npos) << coloured.out;

    const ChildOutput move = box.run({"flatten", src});
    ASSERT_EQ(move.exitCode, 0) << move.err;
    EXPECT_EQ(rawControl(move.out), std::string::npos) << move.out;
    for (const auto& name : controlNames) {
        EXPECT_TRUE(hasLine(move.out, "Moved: " + name.shown)) << name.shown << " in\n" << move.out;
    }

    const ChildOutput missing = box.run({"flatten", (box / "\x1b[2Jgone").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "quillmere-cli: not a folder: " + (box / "\\x1b[2Jgone").string() + "\n");
}

} // namespace
} // namespace quillmere::test
