// quillmere-cli when its standard output cannot be written, run as a child process: the work is
// still done and recorded, and the command says it could not report it and exits 2.

#include "sandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#ifdef _WIN32
#include "windows_text.h"

#include "quillmere/windows_api.h"
#endif

namespace quillmere::test {
namespace {

/// How the system words a write to a pipe whose reader has gone.
std::string brokenPipeReason()
{
#ifdef _WIN32
    // Windows reports a write to a pipe that is being closed as ERROR_NO_DATA, and the words for
    // it come from the system, so they are looked up instead of written out here.
    return cli::windowsErrorText(ERROR_NO_DATA);
#else
    return "Broken pipe";
#endif
}

std::string arg(const Sandbox& box, std::string_view relative)
{
    return (box / relative).string();
}

// The two names differ, so flattening both into one folder meets no conflict. The cases below rely
// on exactly these two files.
void layTree(const Sandbox& box)
{
    box.write("src/x/a.txt", "a");
    box.write("src/y/b.txt", "b");
}

// The arguments are a function because they hold paths inside a Sandbox that is created only when
// the case runs. The default prepare and check do nothing, so a row may leave them out.
struct FullCase {
    std::string name;
    std::function<std::vector<std::string>(const Sandbox&)> args;
    std::function<void(const Sandbox&)> prepare = [](const Sandbox&) {};
    std::function<void(const Sandbox&)> check = [](const Sandbox&) {}; ///< what the run still did
};

// Every write to /dev/full fails with "no space left", so each command does its work and then
// cannot report it. The cases cover commands that only print as well as ones that change files.
TEST(CliStandardOutput, AFullDeviceGivesStatus2AndOneLine)
{
    if (windowsBuild) {
        GTEST_SKIP() << "Windows has no device that is always full, like /dev/full";
    }
    // Fills the prepare position in a row that needs a check but no preparation.
    const auto nothing = [](const Sandbox&) {};
    // Gives latest-log and undo a recorded run to find. A failed ASSERT in here leaves only this
    // lambda, not the test.
    const auto flattenFirst = [](const Sandbox& b) { ASSERT_EQ(b.run({"flatten", arg(b, "src")}).exitCode, 0); };
    const std::vector<FullCase> cases = {
        {"help", [](const Sandbox&) { return std::vector<std::string>{"--help"}; }},
        {"scan",
         [](const Sandbox& b) {
             return std::vector<std::string>{"scan", arg(b, "src")};
         }},
        {"scan --json",
         [](const Sandbox& b) {
             return std::vector<std::string>{"scan", arg(b, "src"), "--json"};
         }},
        {"latest-log", [](const Sandbox&) { return std::vector<std::string>{"latest-log"}; }, flattenFirst},
        {"flatten",
         [](const Sandbox& b) {
             return std::vector<std::string>{"flatten", arg(b, "src")};
         },
         nothing,
         [](const Sandbox& b) {
             // snapshot lists folders too, so this also requires that the emptied x and y are
             // gone.
             EXPECT_EQ(snapshot(b / "src"), (std::map<std::string, std::string>{{"a.txt", "a"}, {"b.txt", "b"}}));
             EXPECT_EQ(b.logs().size(), 1u);
         }},
        {"a flatten whose files fail",
         [](const Sandbox& b) {
             return std::vector<std::string>{"flatten",    arg(b, "src"), "--dest", arg(b, "out"),
                                             "--conflict", "overwrite",   "--json"};
         },
         [](const Sandbox& b) { fs::create_directories(b / "out/a.txt"); },
         [](const Sandbox& b) {
             // The prepared folder out/a.txt sits where the file should go, so a.txt fails and
             // stays in its source, while b.txt still gets through and the run is still recorded.
             EXPECT_TRUE(fs::exists(b / "src/x/a.txt"));
             EXPECT_TRUE(fs::exists(b / "out/b.txt"));
             EXPECT_EQ(b.logs().size(), 1u);
         }},
        {"undo", [](const Sandbox&) { return std::vector<std::string>{"undo"}; }, flattenFirst,
         [](const Sandbox& b) {
             EXPECT_TRUE(fs::exists(b / "src/x/a.txt"));
             EXPECT_TRUE(fs::exists(b / "src/y/b.txt"));
             // A completed undo leaves no log behind, even when its report could not be printed.
             EXPECT_EQ(b.logs().size(), 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        layTree(box);
        c.prepare(box);
        ChildLaunch launch = box.launch(c.args(box));
        // Only standard output is redirected; standard error is still captured for the exact
        // comparison below.
        launch.stdoutFile = "/dev/full";
        const ChildOutput run = runChild(launch);
        EXPECT_EQ(run.exitCode, 2) << "signal " << run.signal;
        // Compared whole, so nothing else may reach standard error, even in the case where a file
        // fails.
        EXPECT_EQ(run.err, "quillmere-cli: could not write to standard output: No space left on device\n");
        c.check(box);
    }
}

TEST(CliStandardOutput, AFlattenWhoseReaderIsGoneStillMovesAndRecordsEveryFile)
{
    Sandbox box;
    constexpr int total = 500;
    for (int i = 0; i < total; ++i) {
        // Spreads the files over ten folders with unique names: i = 123 gives src/d3/f123.txt.
        box.write("src/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt");
    }
    Child child(box.launch({"flatten", arg(box, "src"), "--dest", arg(box, "out")}));
    // Closes the reading end right after the launch, so the report meets a broken pipe. On POSIX
    // the default SIGPIPE would kill the process, so the expected status 2 also shows that it
    // outlives that write.
    child.closeOutput();
    const ChildOutput run = child.finish();

    EXPECT_EQ(run.exitCode, 2) << "signal " << run.signal;
    EXPECT_EQ(run.err, "quillmere-cli: could not write to standard output: " + brokenPipeReason() + "\n");
    // Folders would be counted as well, so exactly 500 means every file arrived and out holds
    // nothing else.
    EXPECT_EQ(snapshot(box / "out").size(), static_cast<std::size_t>(total));
    const auto logs = box.logs();
    ASSERT_EQ(logs.size(), 1u);
    std::ifstream logFile(logs.front());
    EXPECT_EQ(nlohmann::json::parse(logFile).at("entries").size(), static_cast<std::size_t>(total));
}

} // namespace
} // namespace quillmere::test
