// quillmere-cli under SIGINT, SIGTERM and SIGHUP, run as a child process on a tree big enough
// to be caught mid-way: a flatten stops between two files and keeps what it did in its undo
// log; an undo goes on to its end unless a second signal comes.

#include "sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace quillmere::test {
namespace {

using Json = nlohmann::json;
using Files = std::set<std::string>;

constexpr int totalFiles = 20000;

std::string arg(const Sandbox& box, std::string_view relative)
{
    return (box / relative).string();
}

/// Lays totalFiles empty files below src/ in 50 folders; returns their paths.
Files layBigTree(const Sandbox& box)
{
    Files files;
    for (int i = 0; i < totalFiles; ++i) {
        const std::string relative = "src/d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".txt";
        box.write(relative, "");
        files.insert(arg(box, relative));
    }
    return files;
}

/// The regular files below `folder` (none when it is missing), stopping after `limit`.
Files regularFiles(const fs::path& folder, std::size_t limit = SIZE_MAX)
{
    Files files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end && files.size() < limit;
         it.increment(error)) {
        if (it->is_regular_file(error)) {
            files.insert(it->path().string());
        }
    }
    return files;
}

bool holdsAFile(const fs::path& folder)
{
    return !regularFiles(folder, 1).empty();
}

/// Polls until `ready` holds; false after a minute.
bool waitUntil(const std::function<bool()>& ready)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

/// Sends `signals` with a short pause between them: a signal sent while the same one is still
/// pending would merge into it.
void sendInTurn(const Child& child, const std::vector<int>& signals)
{
    for (std::size_t i = 0; i < signals.size(); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::kill(child.pid(), signals[i]);
    }
}

struct UndoLog {
    Files sources;
    Files destinations;
    std::size_t entries = 0;
};

UndoLog readUndoLog(const fs::path& path)
{
    std::ifstream file(path);
    const Json log = Json::parse(file);
    UndoLog result;
    for (const auto& entry : log.at("entries")) {
        result.sources.insert(entry.at("src").get<std::string>());
        result.destinations.insert(entry.at("dest").get<std::string>());
        ++result.entries;
    }
    return result;
}

Files without(const Files& all, const Files& removed)
{
    Files result;
    for (const auto& file : all) {
        if (removed.count(file) == 0) {
            result.insert(file);
        }
    }
    return result;
}

struct FlattenSignalCase {
    std::string name;
    std::vector<int> signals; ///< sent in turn once the first file has arrived
    bool outputClosed;        ///< nobody reads standard output and error any more
    int exitCode;
};

TEST(CliSignals, AFlattenStopsBetweenFilesAndItsUndoLogHoldsExactlyWhatMoved)
{
    const std::vector<FlattenSignalCase> cases = {
        {"SIGINT", {SIGINT}, false, 130},
        {"SIGTERM", {SIGTERM}, false, 130},
        {"SIGHUP", {SIGHUP}, false, 130},
        // The second arrives while the run is stopping or while it reports; either way the run
        // ends as a cancel and reports whole.
        {"a second Ctrl-C", {SIGINT, SIGINT}, false, 130},
        {"SIGHUP after SIGTERM", {SIGTERM, SIGHUP}, false, 130},
        // The notice on standard error meets a closed pipe; the output fails at the end.
        {"SIGTERM with nobody reading the output", {SIGTERM}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const Files original = layBigTree(box);
        Child child(box.launch({"flatten", arg(box, "src"), "--dest", arg(box, "out"), "--json"}));
        if (c.outputClosed) {
            child.closeOutput();
            child.closeErrorOutput();
        }
        // Once the first file has arrived, the run is under way and the handler is in place.
        ASSERT_TRUE(waitUntil([&box] { return holdsAFile(box / "out"); })) << "the run never started";
        sendInTurn(child, c.signals);
        const ChildOutput run = child.finish();

        const Files moved = regularFiles(box / "out");
        const Files left = regularFiles(box / "src");
        if (left.empty()) {
            GTEST_SKIP() << c.name << ": the run ended before the signal arrived";
        }
        EXPECT_EQ(run.exitCode, c.exitCode) << "signal " << run.signal << ", stderr: " << run.err;
        EXPECT_EQ(moved.size() + left.size(), original.size());

        const auto logs = box.logs();
        EXPECT_EQ(logs.size(), 1u) << "undo logs for " << moved.size() << " moved files";
        if (logs.size() != 1u) {
            continue;
        }
        const UndoLog log = readUndoLog(logs.front());
        EXPECT_EQ(log.entries, moved.size());
        EXPECT_EQ(log.destinations, moved);
        EXPECT_EQ(log.sources, without(original, left));

        const Json result = c.outputClosed ? Json() : parseJson(run);
        if (result.is_object()) {
            EXPECT_EQ(result.at("processed"), moved.size());
            EXPECT_EQ(result.at("errors"), 0);
            EXPECT_EQ(result.at("undoLogPath"), logs.front().string());
            EXPECT_EQ(result.at("logs").back().at("kind"), "cancelled");
            EXPECT_NE(run.err.find("stopping after the current file"), std::string::npos) << run.err;
        }

        const ChildOutput undo = box.run({"undo", logs.front().string(), "--json"});
        EXPECT_EQ(undo.exitCode, 0) << undo.err;
        EXPECT_EQ(regularFiles(box / "src"), original);
        EXPECT_EQ(regularFiles(box / "out"), Files{});
    }
}

struct UndoSignalCase {
    std::string name;
    std::vector<int> signals; ///< sent in turn once the first file is back
    int exitCode;
};

TEST(CliSignals, AnUndoGoesOnAfterOneSignalAndEndsAtTheSecond)
{
    const std::vector<UndoSignalCase> cases = {
        {"SIGINT", {SIGINT}, 0},
        {"SIGTERM", {SIGTERM}, 0},
        {"SIGHUP", {SIGHUP}, 0},
        {"a second signal", {SIGHUP, SIGTERM}, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const Files original = layBigTree(box);
        const ChildOutput flatten = box.run({"flatten", arg(box, "src"), "--dest", arg(box, "out"), "--json"});
        ASSERT_EQ(flatten.exitCode, 0) << flatten.err;
        ASSERT_EQ(regularFiles(box / "src"), Files{});

        Child child(box.launch({"undo", "--json"}));
        ASSERT_TRUE(waitUntil([&box] { return holdsAFile(box / "src"); })) << "the undo never started";
        sendInTurn(child, c.signals);
        const ChildOutput run = child.finish();
        if (regularFiles(box / "out").empty() && run.exitCode != 0) {
            GTEST_SKIP() << c.name << ": the undo ended before the signal arrived";
        }
        EXPECT_EQ(run.exitCode, c.exitCode) << "signal " << run.signal << ", stderr: " << run.err;
        EXPECT_NE(run.err.find("an undo cannot stop part-way"), std::string::npos) << run.err;
        if (run.exitCode != 0) {
            continue;
        }
        EXPECT_EQ(parseJson(run).at("restored"), totalFiles);
        EXPECT_EQ(regularFiles(box / "src"), original);
    }
}

TEST(CliSignals, ASignalIgnoredWhenTheRunStartsStaysIgnored)
{
    Sandbox box;
    layBigTree(box);
    ChildLaunch launch =
        box.launch({QUILLMERE_CLI_PATH, "flatten", arg(box, "src"), "--dest", arg(box, "out"), "--json"});
    launch.program = "/usr/bin/nohup";
    Child child(launch);
    ASSERT_TRUE(waitUntil([&box] { return holdsAFile(box / "out"); })) << "the run never started";
    ::kill(child.pid(), SIGHUP);
    const ChildOutput run = child.finish();
    ASSERT_EQ(run.exitCode, 0) << "signal " << run.signal << ", stderr: " << run.err;
    EXPECT_EQ(parseJson(run).at("processed"), totalFiles);
}

} // namespace
} // namespace quillmere::test
