// quillmere-cli as a Windows program: names outside the ANSI code page on its command line, the
// bytes of its output in pipes and files, its undo logs below LOCALAPPDATA, and Ctrl-C.

#include "interrupt.h"
#include "interrupt_win32.h"
#include "sandbox.h"

#include "quillmere/paths.h"

#include <gtest/gtest.h>

#include "quillmere/windows_api.h"

#include <algorithm>

namespace quillmere::test {
namespace {

using Json = nlohmann::json;

// Latin letters that the usual ANSI code pages hold, letters that none of them hold together,
// and a character beyond the first 65536, which UTF-16 spells as two halves.
const std::vector<std::string> names = {"Äpfel ü.jpg", "東京 ω.txt", "Grüße 😀.png"};

/// The name at "dest" of each line of a file placed under its own name.
std::vector<std::string> placedNames(const Json& result)
{
    std::vector<std::string> out;
    for (const auto& entry : linesOf(result, "placed")) {
        out.push_back(lastName(entry.at("dest")));
    }
    return out;
}

bool contains(const std::vector<std::string>& all, const std::string& wanted)
{
    return std::find(all.begin(), all.end(), wanted) != all.end();
}

TEST(CliWindows, NamesOutsideTheCodePageReachTheEngineAndComeBackAsUtf8)
{
    Sandbox box;
    std::vector<std::string> args = {"flatten", text(box / "Quelle ç"), "--dest=" + text(box / "Ziel Ω"), "--json"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string relative = "Quelle ç/Ordner " + std::to_string(i) + " ñ/" + names[i];
        // Each file holds its own name as content, so the checks below can tell which file arrived
        // under a name and not just that one did.
        box.write(relative, names[i]);
        args.push_back("--only");
        args.push_back(text(box / relative));
    }

    const ChildOutput run = box.run(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json result = parseJson(run);
    EXPECT_EQ(result.at("processed"), names.size());
    for (const auto& name : names) {
        EXPECT_TRUE(contains(placedNames(result), name)) << run.out;
        const fs::path moved = box / ("Ziel Ω/" + name);
        ASSERT_TRUE(fs::exists(moved)) << name;
        // The lookup goes by the exact text of the name, which is stricter than fs::exists:
        // Windows file systems usually ignore letter case.
        EXPECT_EQ(snapshot(box / "Ziel Ω").at(name), name);
    }

    const ChildOutput scan = box.run({"scan", text(box / "Ziel Ω"), "--json"});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    std::vector<std::string> listed;
    for (const auto& file : parseJson(scan)) {
        listed.push_back(file.at("name").get<std::string>());
        // The expected path is rebuilt from the listed name, so the two fields must agree with
        // each other and the path must use the system's own separators.
        EXPECT_EQ(file.at("path").get<std::string>(), text(box / "Ziel Ω" / pathFromUtf8(listed.back())));
    }
    // The order of the scan is not under test, so both sides are sorted the same way before they
    // are compared.
    std::sort(listed.begin(), listed.end());
    auto expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

TEST(CliWindows, OutputInPipesIsTheUtf8BytesWithLineFeeds)
{
    struct Case {
        std::string name;
        std::vector<std::string> args;
        bool listsTheName; ///< standard output shows the file's name
    };
    Sandbox box;
    box.write("src/sub/" + names[1], "x");
    const std::string src = text(box / "src");
    // Both flatten cases that name a source are dry runs, so the file is still in src/sub when the
    // scan cases look for it.
    const std::vector<Case> cases = {
        {"flatten --json", {"flatten", src, "--dry-run", "--json"}, true},
        {"flatten for people", {"flatten", src, "--dry-run"}, true},
        {"scan --json", {"scan", src, "--json"}, true},
        {"scan for people", {"scan", src}, true},
        {"help", {"--help"}, false},
        {"a usage error", {"flatten"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutput run = box.run(c.args);
        // A stream in text mode on Windows writes "\r\n" for each "\n"; a single '\r' in either
        // stream shows that this happened.
        EXPECT_EQ(run.out.find('\r'), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
        // A run that prints nothing on standard output is judged by its standard error, so the
        // same check serves results and error messages.
        const std::string& main = run.out.empty() ? run.err : run.out;
        // back() on an empty string is undefined, so the case must stop here if both streams are
        // empty.
        ASSERT_FALSE(main.empty());
        EXPECT_EQ(main.back(), '\n');
        if (c.listsTheName) {
            EXPECT_NE(run.out.find(names[1]), std::string::npos) << run.out;
        }
    }
}

TEST(CliWindows, UndoLogsGoBelowALocalAppDataOutsideTheCodePage)
{
    Sandbox box;
    box.write("src/a/" + names[1], "a");
    box.write("src/b/grüße.txt", "b");
    const auto original = snapshot(box / "src");
    const fs::path appData = box / "Benutzer Ω 東京";
    // This replaces the LOCALAPPDATA that launch() sets, so box.logDir() does not point at the log
    // here. All three runs need the same map: latest-log and undo get no path and have to find the
    // log through it.
    const std::map<std::string, std::optional<std::string>> env = {{"LOCALAPPDATA", text(appData)}};

    const ChildOutput flatten = box.run({"flatten", text(box / "src"), "--json"}, env);
    ASSERT_EQ(flatten.exitCode, 0) << flatten.err;
    const std::string logText = parseJson(flatten).at("undoLogPath").get<std::string>();
    const fs::path log = pathFromUtf8(logText);
    // Compared as paths rather than as text, so the kind of separator does not matter here.
    EXPECT_EQ(log.parent_path(), appData / "Quillmere" / "undo_logs");
    EXPECT_TRUE(fs::is_regular_file(log)) << logText;

    const ChildOutput latest = box.run({"latest-log"}, env);
    EXPECT_EQ(latest.exitCode, 0) << latest.err;
    // The path must be the same text as in the JSON result, followed by one line break and nothing
    // else.
    EXPECT_EQ(latest.out, logText + "\n");

    const ChildOutput undo = box.run({"undo", "--json"}, env);
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(parseJson(undo).at("restored"), 2);
    EXPECT_EQ(snapshot(box / "src"), original);
    // An undo that put everything back also removes its log.
    EXPECT_FALSE(fs::exists(log));
}

TEST(CliWindows, UndoPutsFilesBackUnderTheirOwnLetterCase)
{
    Sandbox box;
    box.write("src/Fotos/" + names[0], "a");
    box.write("src/Urlaub/IMG_0001.JPG", "b");
    // Snapshots compare names exactly, while the file system usually ignores case. A file restored
    // as img_0001.jpg would still open as IMG_0001.JPG, but its entry would differ from this one.
    const auto original = snapshot(box / "src");
    const ChildOutput flatten = box.run({"flatten", text(box / "src"), "--json"});
    ASSERT_EQ(flatten.exitCode, 0) << flatten.err;

    // No environment is passed: run() points each child at the same folders of this sandbox, which
    // is how undo finds the log of the flatten.
    const ChildOutput undo = box.run({"undo", "--json"});
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(parseJson(undo).at("restored"), 2);
    EXPECT_EQ(snapshot(box / "src"), original);
}

// A console control event cannot be sent from a test under wine: the test program has no console
// (AllocConsole is refused) and GenerateConsoleCtrlEvent fails with ERROR_INVALID_ACCESS. So these
// call the handler the way the console would: once per Ctrl-C or Ctrl-Break.
using cli::handleConsoleControl;
using cli::InterruptGuard;

TEST(CliWindowsConsoleControl, AFlattenCancelsAtTheFirstRequestAndStopsNowAtTheSecond)
{
    InterruptGuard guard(InterruptGuard::FirstInterrupt::cancel);
    // TRUE tells Windows that the event is dealt with; otherwise it would go on to the default
    // handler, which ends the process.
    EXPECT_TRUE(handleConsoleControl(CTRL_C_EVENT));
    EXPECT_TRUE(InterruptGuard::interrupted());
    EXPECT_TRUE(InterruptGuard::stop().requested());
    EXPECT_FALSE(InterruptGuard::stop().requestedNow());
    EXPECT_TRUE(handleConsoleControl(CTRL_BREAK_EVENT));
    EXPECT_TRUE(InterruptGuard::stop().requestedNow());
    // Its report is printed whole: later requests change nothing.
    guard.runEnded();
    // Returning at all is part of the check: had no request come before runEnded(), this one would
    // end the process with 130, as ARequestAfterAnUninterruptedRunEndsWith130 expects.
    EXPECT_TRUE(handleConsoleControl(CTRL_C_EVENT));
}

TEST(CliWindowsConsoleControl, AnUndoGoesOnAtTheFirstRequestAndEndsWith130AtTheSecond)
{
    InterruptGuard guard(InterruptGuard::FirstInterrupt::refuse);
    EXPECT_TRUE(handleConsoleControl(CTRL_BREAK_EVENT));
    EXPECT_TRUE(InterruptGuard::interrupted());
    // With `refuse` the first request is remembered, as interrupted() shows, but it is not passed
    // on to the run as a wish to stop.
    EXPECT_FALSE(InterruptGuard::stop().requested());
    // EXPECT_EXIT runs the call in a child process, so the exit does not take the test program
    // with it. On Windows that child runs this test again from its start, and so makes the first
    // request itself. The empty pattern accepts whatever is on standard error.
    EXPECT_EXIT(handleConsoleControl(CTRL_C_EVENT), testing::ExitedWithCode(130), "");
}

TEST(CliWindowsConsoleControl, ARequestAfterAnUninterruptedRunEndsWith130)
{
    InterruptGuard guard(InterruptGuard::FirstInterrupt::cancel);
    guard.runEnded();
    // This is the first request the guard sees, yet it does not cancel: after runEnded() there is
    // no run left to stop.
    EXPECT_EXIT(handleConsoleControl(CTRL_C_EVENT), testing::ExitedWithCode(130), "");
}

TEST(CliWindowsConsoleControl, OtherEventsGoToTheNextHandler)
{
    InterruptGuard guard(InterruptGuard::FirstInterrupt::cancel);
    for (const DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        // FALSE makes Windows offer the event to the next handler in its list.
        EXPECT_FALSE(handleConsoleControl(event)) << event;
    }
    // The accessors are static, so their answer belongs to the process and not to one guard. When
    // the tests share a process, this holds only if a new guard forgets the requests of earlier
    // ones.
    EXPECT_FALSE(InterruptGuard::interrupted());
}

} // namespace
} // namespace quillmere::test
