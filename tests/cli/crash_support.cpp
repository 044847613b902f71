/*
 * Runs the CLI under strace so that a chosen system call ends it with SIGKILL, and then reads back
 * what is left on disk. tracer() looks for strace and proves with one trial run that it can trace;
 * runKilled() takes its program from there, so a non-empty `whyNot` means that there is nothing to
 * run. The sandbox supplies the environment, which keeps the killed run's records where records()
 * looks for them.
 */
#include "crash_support.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace quillmere::test {

/// The program `name` as found on PATH.
std::optional<std::string> onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH stands for the current folder: "/opt/bin::/bin" makes the second
        // candidate "./strace".
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

const Tracer& tracer()
{
    // The trial runs once, at the first call; later callers get the same answer without starting
    // strace again.
    static const Tracer found = [] {
        const auto path = onPath("strace");
        if (!path) {
            return Tracer{"", "strace is not installed"};
        }
        // strace can be installed and still be refused the right to trace, as in some containers.
        // It exits with the status of the program it ran, so 0 from `true` shows that both worked.
        ChildLaunch trial;
        trial.program = *path;
        trial.args = {"-f", "-qq", "-o", "/dev/null", "true"};
        const ChildOutput run = runChild(trial);
        if (run.exitCode != 0) {
            return Tracer{"", "strace cannot trace here: " + run.err};
        }
        return Tracer{*path, ""};
    }();
    return found;
}

ChildOutput runKilled(const Sandbox& box, const KillAt& kill, const std::string& command,
                      const std::vector<std::string>& args, const fs::path& destRoot)
{
    std::vector<std::string> traced = {"-f", "-qq", "-o", "/dev/null"};
    if (!kill.on.empty()) {
        // rfind from position 0 tests for a prefix only. "dest/a/b.jpg" loses its first 5
        // characters and becomes destRoot/a/b.jpg, while "src/b.jpg" is taken below the sandbox.
        const bool inDest = kill.on.rfind("dest/", 0) == 0;
        traced.push_back("-P");
        traced.push_back((inDest ? destRoot / kill.on.substr(5) : box / kill.on).string());
    }
    // For the call "rename" and `when` 2 this gives "trace=rename" and
    // "inject=rename:signal=SIGKILL:when=2". strace's options must all come before the CLI's path,
    // since what follows it belongs to the CLI.
    traced.insert(traced.end(), {"-e", "trace=" + kill.call, "-e",
                                 "inject=" + kill.call + ":signal=SIGKILL:when=" + std::to_string(kill.when),
                                 QUILLMERE_CLI_PATH, command});
    traced.insert(traced.end(), args.begin(), args.end());
    // launch() is used for its environment; the program is then replaced by strace, with the CLI
    // already among the arguments.
    ChildLaunch launch = box.launch(std::move(traced));
    launch.program = tracer().path;
    return runChild(launch);
}

ChildOutput flattenKilled(const Sandbox& box, const KillAt& kill, const std::vector<std::string>& args,
                          const fs::path& destRoot)
{
    return runKilled(box, kill, "flatten", args, destRoot);
}

/// What differs between two snapshots, one line per path; empty when they are the same.
std::string treeDifference(const Tree& expected, const Tree& actual)
{
    std::string lines;
    // The first pass finds missing and changed paths, the second extra ones. Expected {a: 1, b: 2}
    // against actual {b: 3, c: 4} gives "missing: a", "changed: b" and "extra: c".
    for (const auto& [path, content] : expected) {
        const auto found = actual.find(path);
        if (found == actual.end()) {
            lines += "missing: " + path + "\n";
        } else if (found->second != content) {
            lines += "changed: " + path + "\n";
        }
    }
    for (const auto& [path, content] : actual) {
        if (expected.count(path) == 0) {
            lines += "extra: " + path + "\n";
        }
    }
    return lines;
}

/// The files (not folders) below `folder`, none when it is missing.
std::vector<std::string> filesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // An error ends the walk instead of throwing, so the result then holds what was found up to
    // that point.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory()) {
            files.push_back(it->path().string());
        }
    }
    return files;
}

/// The temporary copies (".quillmere-*.part") anywhere below `folder`.
std::vector<std::string> leftoverCopies(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& file : filesBelow(folder)) {
        const std::string name = fs::path(file).filename().string();
        if (name.starts_with(".quillmere-") && name.ends_with(".part")) {
            found.push_back(file);
        }
    }
    return found;
}

/// The undo logs and journals in the undo-log folder.
std::vector<std::string> records(const Sandbox& box)
{
    std::vector<std::string> found;
    for (const auto& path : box.logs()) {
        if (path.extension() == ".json" || path.extension() == ".journal") {
            found.push_back(path.string());
        }
    }
    return found;
}

ShmFolder::ShmFolder()
{
    // mkdtemp writes the name it chose over the X's, so it needs a buffer it may change. If it
    // fails, path() stays empty.
    std::string pattern = "/dev/shm/quillmere-cli-test-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

ShmFolder::~ShmFolder()
{
    // An exception that left the destructor would end the test program, so errors go into this
    // variable.
    std::error_code ignored;
    if (!m_path.empty()) {
        fs::remove_all(m_path, ignored);
    }
}

} // namespace quillmere::test
