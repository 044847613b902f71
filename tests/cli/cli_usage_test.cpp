// quillmere-cli's answers to bad arguments and to operations that fail as a whole.

#include "sandbox.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillmere::test {
namespace {

// Checks the three ways the program answers without doing any work: help, arguments it rejects,
// and operations that fail as a whole. The last two both exit with 2 and print nothing on standard
// output; what tells them apart is standard error, where a rejected command line gets the reason
// followed by the usage and a failed operation gets a single line. The failure test also compares
// the whole sandbox before and after, so a refused operation must leave the files as they were.
TEST(CliUsage, HelpGoesToStandardOutput)
{
    Sandbox box;
    // The first element spells out its type because the type of the whole list is deduced from it;
    // bare braces alone could not supply one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"flatten", "--help"}}) {
        const ChildOutput run = box.run(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.rfind("Usage:\n", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliUsage, BadArgumentsPrintTheReasonAndTheUsageAndExit2)
{
    Sandbox box;
    // In turn: no command, a misspelt command, a missing folder, an unknown conflict choice, an
    // option without its value, one argument too many, and two options that exist for other
    // commands but not for these. The usage text in the output shows that the arguments were
    // refused, since a missing folder x would also give status 2.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"flaten", "x"},
        {"flatten"},
        {"flatten", "x", "--conflict", "merge"},
        {"flatten", "x", "--dest"},
        {"undo", "a", "b"},
        {"latest-log", "--json"},
        {"scan", "x", "--dry-run"},
    };
    for (const auto& args : cases) {
        const ChildOutput run = box.run(args);
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("quillmere-cli: ", 0), 0u) << run.err;
        // The leading newline requires the usage to start on its own line, after the reason.
        EXPECT_NE(run.err.find("\nUsage:\n"), std::string::npos) << run.err;
    }
}

TEST(CliUsage, FailuresAsAWholeGiveOneLineAndExit2)
{
    // As each case gets a fresh Sandbox, args builds its paths from the one it is handed.
    struct Case {
        std::string name;
        std::function<std::vector<std::string>(const Sandbox&)> args;
        std::string mention; ///< a piece of the message
    };
    const auto at = [](const Sandbox& b, std::string_view relative) { return (b / relative).string(); };
    const std::vector<Case> cases = {
        {"source missing",
         [&](const Sandbox& b) {
             return std::vector<std::string>{"flatten", at(b, "nowhere")};
         },
         "not a folder"},
        {"source is a file",
         [&](const Sandbox& b) {
             return std::vector<std::string>{"scan", at(b, "file.txt")};
         },
         "not a folder"},
        {"destination cannot be created",
         [&](const Sandbox& b) {
             // The parent of this destination is a regular file, so no folder can be made there.
             return std::vector<std::string>{"flatten", at(b, "src"), "--dest", at(b, "file.txt/out")};
         },
         ""},
        {"undo log missing",
         [&](const Sandbox& b) {
             return std::vector<std::string>{"undo", at(b, "gone.json")};
         },
         "gone.json"},
        {"undo log not JSON",
         [&](const Sandbox& b) {
             return std::vector<std::string>{"undo", at(b, "garbage.json")};
         },
         ""},
        {"undo log truncated",
         [&](const Sandbox& b) {
             return std::vector<std::string>{"undo", at(b, "truncated.json")};
         },
         ""},
        {"undo log of the wrong shape",
         [&](const Sandbox& b) {
             return std::vector<std::string>{"undo", at(b, "shape.json"), "--json"};
         },
         ""},
        {"undo log with an unknown mode",
         [&](const Sandbox& b) {
             return std::vector<std::string>{"undo", at(b, "mode.json")};
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.write("src/sub/a.txt", "a");
        box.write("file.txt", "not a folder");
        box.write("garbage.json", "this is not json");
        // Describes a plausible move whose file in fact still lies at src/sub/a.txt. An undo that
        // acted on it before rejecting the log could show up in the final snapshot.
        const std::string entry = "{\"src\":\"" + at(box, "src/sub/a.txt") + "\",\"dest\":\"" + at(box, "src/a.txt") +
                                  "\",\"mode\":\"move\"}";
        // A complete log, used only as the raw material for the truncated one.
        const std::string log = "{\"mode\":\"move\",\"root\":\"r\",\"dest\":\"d\",\"entries\":[" + entry + "]}";
        // Half the text leaves the outer object unclosed, so it cannot parse.
        box.write("truncated.json", log.substr(0, log.size() / 2));
        // Valid JSON, but entries is an object where a log holds an array.
        box.write("shape.json", "{\"mode\":\"move\",\"entries\":{}}");
        // Everything but the outer mode matches the complete log, so the unknown mode is what has
        // to be refused.
        box.write("mode.json", "{\"mode\":\"teleport\",\"root\":\"r\",\"dest\":\"d\",\"entries\":[" + entry + "]}");
        // A run makes the undo-log folder before anything else; that folder is not the user's files.
        fs::create_directories(box.logDir());
        // Taken after all the fixtures are in place, so any difference at the end comes from the
        // command.
        const auto before = snapshot(box.root());

        const ChildOutput run = box.run(c.args(box));
        // All of these are failures of the operation as a whole, so they give 2 and not the 1 that
        // undo returns when single files fail.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // Exactly one line, which also rules out the usage text that follows bad arguments.
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("quillmere-cli: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.mention), std::string::npos) << run.err;
        EXPECT_EQ(snapshot(box.root()), before) << "a failed operation changed files";
    }
}

} // namespace
} // namespace quillmere::test
