#pragma once
// Shared helpers of the engine tests: throw-away folders on the real file system, an
// environment guard, a guard for the immutable attribute, small wrappers around one flatten or
// undo run that record every progress report, and checks of log lines by their kind, places and
// error rather than their words.

#include "quillmere/flatten_service.h"
#include "quillmere/log_lines.h"
#include "quillmere/paths.h"
#include "quillmere/records.h"

#include "tree_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {
/// Test failures show a kind by its name.
inline void PrintTo(LogKind kind, std::ostream* out)
{
    *out << logKindName(kind);
}
} // namespace quillmere

namespace qmtest {

namespace fs = std::filesystem;
using namespace quillmere;

/// Sets an environment variable of this process.
inline void setEnv(const std::string& name, const fs::path& value)
{
#ifdef _WIN32
    ::_wputenv_s(fs::path(name).c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

/// Removes an environment variable of this process.
inline void unsetEnv(const std::string& name)
{
#ifdef _WIN32
    ::_putenv_s(name.c_str(), ""); // an empty value removes it
#else
    ::unsetenv(name.c_str());
#endif
}

/// Restores the named environment variables to their values at construction.
class EnvGuard {
public:
    explicit EnvGuard(std::vector<std::string> names)
    {
        for (auto& name : names) {
            const char* value = std::getenv(name.c_str());
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvGuard()
    {
        for (auto& [name, value] : m_saved) {
            if (value) {
                setEnv(name, *value);
            } else {
                unsetEnv(name);
            }
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

/// Sets the immutable attribute on a file or folder for its lifetime (root ignores modes, not
/// this attribute). active() is false when chattr is missing or the file system refuses.
class Immutable {
public:
    explicit Immutable(fs::path path) : m_path(std::move(path))
    {
#ifndef _WIN32 // Windows has no such attribute: active() stays false
        std::string cmd = "chattr +i " + shellQuote(m_path) + " >/dev/null 2>&1";
        m_active = std::system(cmd.c_str()) == 0 && probeRefused();
        if (!m_active) {
            clear();
        }
#endif
    }
    ~Immutable()
    {
        clear();
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;

    bool active() const
    {
        return m_active;
    }

private:
    bool probeRefused() const
    {
        std::error_code ec;
        if (fs::is_directory(m_path, ec)) {
            fs::path probe = m_path / ".qm-probe";
            std::ofstream out(probe);
            if (out) {
                out.close();
                fs::remove(probe, ec);
                return false;
            }
            return true;
        }
        std::ofstream out(m_path, std::ios::app);
        return !out;
    }
    void clear()
    {
#ifndef _WIN32
        std::string cmd = "chattr -i " + shellQuote(m_path) + " >/dev/null 2>&1";
        (void)std::system(cmd.c_str());
#endif
    }

    fs::path m_path;
    bool m_active = false;
};

#ifdef _WIN32
#define QM_IMMUTABLE_UNAVAILABLE "Windows has no immutable attribute (chattr +i)"
#else
#define QM_IMMUTABLE_UNAVAILABLE "cannot make a file immutable here (chattr missing or refused)"
#endif
#define QM_REQUIRE_IMMUTABLE(guard)                                                                                    \
    do {                                                                                                               \
        if (!(guard).active())                                                                                         \
            GTEST_SKIP() << QM_IMMUTABLE_UNAVAILABLE;                                                                  \
    } while (0)

/// Skips a test that needs symbolic links on Windows, where making one takes a privilege (or
/// developer mode) and wine reports the links it makes as plain entries.
#ifdef _WIN32
#define QM_SKIP_WITHOUT_SYMLINKS()                                                                                     \
    GTEST_SKIP() << "not on Windows: needs symbolic links, which a test cannot count on there"
#else
#define QM_SKIP_WITHOUT_SYMLINKS()                                                                                     \
    do {                                                                                                               \
    } while (0)
#endif

/// The variable that names the temporary folder.
#ifdef _WIN32
inline constexpr char temporaryFolderVariable[] = "TMP";
#else
inline constexpr char temporaryFolderVariable[] = "TMPDIR";
#endif

/// Makes `folder` the current folder for its lifetime.
class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const fs::path& folder) : m_saved(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolderGuard() { fs::current_path(m_saved); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    fs::path m_saved;
};

/// Checks the three counters of a flatten run.
inline void expectCounts(const FlattenResult& r, std::int64_t processed, std::int64_t skipped, std::int64_t errors)
{
    EXPECT_EQ(r.processed(), processed) << "processed";
    EXPECT_EQ(r.skipped(), skipped) << "skipped";
    EXPECT_EQ(r.errors(), errors) << "errors";
}

/// A relative path as the engine's lines show it, written with "/" here: this system's separator
/// between its parts (sub\\a.jpg on Windows).
inline std::string nativeText(std::string relative)
{
#ifdef _WIN32
    std::replace(relative.begin(), relative.end(), '/', '\\');
#endif
    return relative;
}

/// How the engine writes a path below `folder` in its lines and in a log's entries: absolute and
/// normalised, spelled as given, then the part below it, written with "/" here.
inline std::string asLogged(const fs::path& folder, const std::string& below = {})
{
    const std::string base = utf8FromPath(normalisedPath(folder));
    return below.empty() ? base : base + nativeText("/" + below);
}

/// How a log records its "root" and "dest": the canonical form, lower-cased on Windows.
inline std::string asLoggedFolder(const fs::path& folder)
{
    return utf8FromPath(canonicalPath(folder));
}

/// A path as a JSON string, quotes included, for hand-written logs.
inline std::string jsonPath(const fs::path& path)
{
    return nlohmann::json(utf8FromPath(path)).dump();
}

/// Every plain file below `dir`, not following links.
inline std::vector<fs::path> plainFilesBelow(const fs::path& dir)
{
    std::vector<fs::path> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        if (fs::is_regular_file(it->symlink_status())) {
            out.push_back(it->path());
        }
    }
    return out;
}

/// Names (last components) of the direct entries of a folder.
inline std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> out;
    for (auto& entry : fs::directory_iterator(dir)) {
        out.insert(utf8FromPath(entry.path().filename()));
    }
    return out;
}

inline std::vector<std::string> messagesOf(const LogLines& logs)
{
    std::vector<std::string> out;
    for (const LogLine entry : logs) {
        out.emplace_back(entry.message());
    }
    return out;
}

inline ::testing::AssertionResult hasPrefix(const std::string& text, const std::string& prefix)
{
    if (text.rfind(prefix, 0) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\"" << text << "\" does not begin with \"" << prefix << "\"";
}

/// The kind of every line, in order.
inline std::vector<LogKind> kindsOf(const LogLines& logs)
{
    std::vector<LogKind> out;
    for (const LogLine line : logs) {
        out.push_back(line.kind());
    }
    return out;
}

/// Where the lines of `kind` are, in order.
inline std::vector<std::size_t> linesOf(const LogLines& logs, LogKind kind)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        if (logs[i].kind() == kind) {
            out.push_back(i);
        }
    }
    return out;
}

/// How a test checks a line's error: not at all, only that there is one, or by its words, whole
/// (a text converts to that) or in part.
class ErrorCheck {
public:
    ErrorCheck() = default;
    ErrorCheck(const char* text) : ErrorCheck(std::string(text)) {}
    ErrorCheck(std::string text) : m_how(How::equal), m_text(std::move(text)) {}

    static ErrorCheck any() { return {How::any, {}}; }
    static ErrorCheck startingWith(std::string text) { return {How::start, std::move(text)}; }
    static ErrorCheck holding(std::string text) { return {How::part, std::move(text)}; }

    bool matches(std::string_view error) const
    {
        switch (m_how) {
        case How::unchecked:
            return true;
        case How::any:
            return !error.empty();
        case How::equal:
            return error == m_text;
        case How::start:
            return error.starts_with(m_text);
        case How::part:
            return error.find(m_text) != std::string_view::npos;
        }
        return false;
    }
    std::string describe() const
    {
        switch (m_how) {
        case How::unchecked:
            return "";
        case How::any:
            return " (some error)";
        case How::equal:
            return " (error \"" + m_text + "\")";
        case How::start:
            return " (error beginning \"" + m_text + "\")";
        case How::part:
            return " (error holding \"" + m_text + "\")";
        }
        return "";
    }

private:
    enum class How { unchecked, any, equal, start, part };
    ErrorCheck(How how, std::string text) : m_how(how), m_text(std::move(text)) {}

    How m_how = How::unchecked;
    std::string m_text;
};

/// What a test expects of one line: its kind and, where given, its places and its error. A place
/// given as a name is compared with the last part of the line's path, one given as an absolute
/// path (as asLogged writes it) with the whole path; an empty one is not checked.
struct Line {
    LogKind kind;
    std::string source = {};
    std::string target = {};
    ErrorCheck error = {};
};

/// True when one side of a line's places is as `wanted` names it (see Line).
inline bool placeIs(const std::optional<LinePaths>& paths, fs::path LinePaths::*side, const std::string& wanted)
{
    if (wanted.empty()) {
        return true;
    }
    if (!paths) {
        return false;
    }
    const fs::path& place = (*paths).*side;
    return pathFromUtf8(wanted).is_absolute() ? utf8FromPath(place) == wanted
                                              : utf8FromPath(place.filename()) == wanted;
}

/// True when line `index` is as `wanted` says.
inline bool lineIs(const LogLines& logs, std::size_t index, const Line& wanted)
{
    const auto paths = logs.pathsOf(index);
    return logs[index].kind() == wanted.kind && placeIs(paths, &LinePaths::source, wanted.source) &&
           placeIs(paths, &LinePaths::target, wanted.target) && wanted.error.matches(logs.errorOf(index));
}

/// What `wanted` asks for, for a failure's message.
inline std::string describeLine(const Line& wanted)
{
    std::string out(logKindName(wanted.kind));
    if (!wanted.source.empty()) {
        out += " from \"" + displayText(pathFromUtf8(wanted.source)) + "\"";
    }
    if (!wanted.target.empty()) {
        out += " to \"" + displayText(pathFromUtf8(wanted.target)) + "\"";
    }
    return out + wanted.error.describe();
}

/// Every line with its type, kind, places, error and words, for a failure's message.
inline std::string describeLines(const LogLines& logs)
{
    std::string out;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        out += "\n  [" + std::string(logTypeName(logs[i].type())) + "] " + std::string(logKindName(logs[i].kind()));
        if (const auto paths = logs.pathsOf(i)) {
            out += " \"" + displayText(paths->source) + "\"";
            if (!paths->target.empty()) {
                out += " -> \"" + displayText(paths->target) + "\"";
            }
        }
        if (!logs.errorOf(i).empty()) {
            out += " (" + std::string(logs.errorOf(i)) + ")";
        }
        out += ": " + std::string(logs[i].message());
    }
    return out;
}

/// True when exactly one line is as `wanted` says and it has the given type; reports the lines
/// otherwise.
inline ::testing::AssertionResult oneLine(const LogLines& logs, const Line& wanted, LogType type)
{
    int found = 0;
    bool typeOk = true;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        if (lineIs(logs, i, wanted)) {
            ++found;
            typeOk = typeOk && logs[i].type() == type;
        }
    }
    if (found == 1 && typeOk) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << found << " line(s) are " << describeLine(wanted)
                                         << (typeOk ? "" : " (wrong type)") << "; lines:" << describeLines(logs);
}

/// True when the lines are, in order, the ones `wanted` describes and no others; reports the lines
/// otherwise.
inline ::testing::AssertionResult linesAre(const LogLines& logs, const std::vector<Line>& wanted)
{
    bool same = logs.size() == wanted.size();
    for (std::size_t i = 0; same && i < wanted.size(); ++i) {
        same = lineIs(logs, i, wanted[i]);
    }
    if (same) {
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure() << "wanted:";
    for (const Line& line : wanted) {
        failure << "\n  " << describeLine(line);
    }
    return failure << "\nlines:" << describeLines(logs);
}

/// One flatten run with every progress report and cancel query recorded.
struct RunOutcome {
    FlattenResult result;
    std::vector<FlattenProgress> progress;

    std::vector<std::string> messages() const { return messagesOf(result.logs()); }
    std::vector<LogKind> kinds() const { return kindsOf(result.logs()); }
    /// The currentFile of every report after the opening one: the files in handling order.
    std::vector<std::string> handled() const
    {
        std::vector<std::string> out;
        for (size_t i = 1; i < progress.size(); ++i) {
            out.push_back(progress[i].currentFile());
        }
        return out;
    }
};

/// Runs a flatten that is asked to stop once `stopAfter` files are handled (-1: never).
inline RunOutcome runFlatten(FlattenOptions options, int stopAfter = -1)
{
    std::vector<FlattenProgress> progress;
    StopRequest stop;
    options.stop = &stop;
    FlattenResult result = FlattenService::flatten(options, [&](const FlattenProgress& p) {
        progress.push_back(p);
        if (p.current() == stopAfter) {
            stop.afterCurrentFile();
        }
    });
    return RunOutcome{std::move(result), std::move(progress)};
}

struct UndoOutcome {
    UndoResult result;
    std::vector<FlattenProgress> progress;
    std::vector<std::string> messages() const { return messagesOf(result.logs()); }
    std::vector<LogKind> kinds() const { return kindsOf(result.logs()); }
};

inline UndoOutcome runUndo(const fs::path& logPath)
{
    std::vector<FlattenProgress> progress;
    UndoResult result = FlattenService::undo({logPath}, [&](const FlattenProgress& p) { progress.push_back(p); });
    return UndoOutcome{std::move(result), std::move(progress)};
}

inline nlohmann::json readJson(const fs::path& path)
{
    return nlohmann::json::parse(readFile(path));
}

/// Milliseconds since the Unix epoch.
inline long long nowMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// Busy-waits until the millisecond clock has moved on, so that two runs get distinct log names.
inline void waitForNextMillisecond()
{
    long long start = nowMillis();
    while (nowMillis() == start) {
    }
}

#ifdef _WIN32
inline void removeRecycledFrom(const fs::path& folder); // below, with the other Windows helpers
#endif

/// Base fixture: a work folder holding the source folder `root`, and LOCALAPPDATA and
/// XDG_DATA_HOME pointed at a private folder so that undo logs and the trash never reach the
/// real home.
class EngineTest : public ::testing::Test {
protected:
    EngineTest()
        : m_env({"LOCALAPPDATA", "APPDATA", "XDG_STATE_HOME", "XDG_DATA_HOME", "HOME", temporaryFolderVariable})
    {
        setEnv("LOCALAPPDATA", m_appData.path());
        setEnv("XDG_DATA_HOME", m_appData.path() / "data");
        root = m_work.path() / "src";
        fs::create_directories(root);
    }

    const fs::path& work() const { return m_work.path(); }
    const fs::path& appData() const { return m_appData.path(); }
    fs::path logDir() const { return m_appData.path() / "Quillmere" / "undo_logs"; }
    /// The home trash the engine uses in these tests.
    fs::path trashDir() const { return m_appData.path() / "data" / "Trash"; }

    /// The files in the undo-log folder (none when it does not exist).
    std::vector<fs::path> logFiles() const
    {
        std::vector<fs::path> out;
        std::error_code ec;
        if (!fs::is_directory(logDir(), ec)) {
            return out;
        }
        for (auto& entry : fs::directory_iterator(logDir())) {
            out.push_back(entry.path());
        }
        return out;
    }

    void write(const fs::path& rel, std::string_view content) { writeFile(root / rel, content); }

    /// Writes each file (its path below `root`, its content) and flattens them all in place; the
    /// run's log, empty when it left none.
    fs::path flattenFiles(std::initializer_list<std::pair<const char*, std::string_view>> files)
    {
        for (const auto& [path, content] : files) {
            write(path, content);
        }
        RunOutcome run = runFlatten(options());
        EXPECT_EQ(run.result.processed(), static_cast<std::int64_t>(files.size()));
        return run.result.undoLogPath().value_or(fs::path());
    }

    /// Empties the trash, as a user may between a run and its undo, of what came from `folder`.
    void emptyTrashOf([[maybe_unused]] const fs::path& folder) const
    {
#ifdef _WIN32
        removeRecycledFrom(folder);
#else
        fs::remove_all(trashDir());
#endif
    }

    /// Options for a run over `root` with every plain file currently below it selected.
    FlattenOptions options(std::optional<fs::path> dest = std::nullopt) const
    {
        FlattenOptions o;
        o.sourcePath = root;
        o.destPath = std::move(dest);
        const std::vector<fs::path> files = plainFilesBelow(root);
        o.selectedPaths.assign(files.begin(), files.end());
        return o;
    }

    TempTree m_work;
    TempTree m_appData;
    EnvGuard m_env;
    fs::path root;
};

// --- Windows counterparts of POSIX set-ups ---------------------------------------------------------

/// Skips a test whose subject does not exist on Windows, saying why.
#ifdef _WIN32
#define QM_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " reason
#else
#define QM_SKIP_ON_WINDOWS(reason)                                                                                     \
    do {                                                                                                               \
    } while (0)
#endif

} // namespace qmtest

#ifdef _WIN32
#include "quillmere/windows_api.h"

#include <cstring>
#include <cwchar>
#endif

namespace qmtest {

/// Keeps an entry from being renamed or deleted while it lives, as another program that has it in
/// use would. On POSIX the immutable attribute on `holder` (the entry itself or the folder that
/// holds it); on Windows a handle open on `entry` that shares reading and writing but not deletion.
/// active() is false when that cannot be done here.
class Unmovable {
public:
    Unmovable(const fs::path& holder, const fs::path& entry)
#ifdef _WIN32
    {
        (void)holder;
        m_handle = ::CreateFileW(entry.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        m_active = m_handle != INVALID_HANDLE_VALUE && probeRefused(entry);
    }
#else
        : m_immutable(holder)
    {
        (void)entry;
        m_active = m_immutable.active();
    }
#endif
    ~Unmovable()
    {
#ifdef _WIN32
        if (m_handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_handle);
        }
#endif
    }
    Unmovable(const Unmovable&) = delete;
    Unmovable& operator=(const Unmovable&) = delete;

    bool active() const
    {
        return m_active;
    }

private:
#ifdef _WIN32
    // True when a rename of the entry is refused; one that went through is undone.
    static bool probeRefused(const fs::path& entry)
    {
        const fs::path probe = entry.native() + L".qm-probe";
        if (!::MoveFileExW(entry.c_str(), probe.c_str(), 0)) {
            return true;
        }
        ::MoveFileExW(probe.c_str(), entry.c_str(), 0);
        return false;
    }
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    Immutable m_immutable;
#endif
    bool m_active = false;
};

#ifdef _WIN32
#define QM_REQUIRE_UNMOVABLE(guard)                                                                                    \
    do {                                                                                                               \
        if (!(guard).active()) {                                                                                       \
            GTEST_SKIP() << "cannot keep an entry from being renamed here by holding it open";                         \
        }                                                                                                              \
    } while (0)
#else
#define QM_REQUIRE_UNMOVABLE(guard) QM_REQUIRE_IMMUTABLE(guard)
#endif

#ifdef _WIN32
/// The root of a second drive the tests may use, on another volume than the temporary folder:
/// the one QM_SECOND_DRIVE names (such as D:\), or nothing when it is unset or missing.
inline std::optional<fs::path> secondDrive()
{
    const wchar_t* value = ::_wgetenv(L"QM_SECOND_DRIVE");
    std::error_code ec;
    if (value == nullptr || *value == L'\0' || !fs::is_directory(fs::path(value), ec)) {
        return std::nullopt;
    }
    return fs::path(value);
}

/// The items of the Recycle Bin of `folder`'s volume that came from `folder` or from below it:
/// each item's path ($R…) -> the original path its record ($I…) holds.
inline std::map<fs::path, std::string> recycledFrom(const fs::path& folder)
{
    // A record: format, size and time of deletion (8 bytes each), the path's length in
    // characters (4 bytes), then the path with its terminating null.
    constexpr std::size_t headSize = 28;
    const fs::path outer = canonicalPath(folder);
    std::map<fs::path, std::string> out;
    std::error_code ec;
    for (const auto& user : fs::directory_iterator(folder.root_path() / L"$Recycle.Bin", ec)) {
        std::error_code inner;
        for (const auto& record : fs::directory_iterator(user.path(), inner)) {
            const std::wstring name = record.path().filename().native();
            if (!name.starts_with(L"$I")) {
                continue;
            }
            const std::string bytes = readFile(record.path());
            if (bytes.size() < headSize) {
                continue;
            }
            std::wstring original((bytes.size() - headSize) / sizeof(wchar_t), L'\0');
            std::memcpy(original.data(), bytes.data() + headSize, original.size() * sizeof(wchar_t));
            original.resize(std::wcslen(original.c_str()));
            const fs::path from = canonicalPath(original);
            if (from == outer || isWithin(from, outer)) {
                out[user.path() / (L"$R" + name.substr(2))] = utf8FromPath(original);
            }
        }
    }
    return out;
}

/// Empties the Recycle Bin of `folder`'s volume of what came from `folder` or from below it.
inline void removeRecycledFrom(const fs::path& folder)
{
    for (const auto& [item, original] : recycledFrom(folder)) {
        std::error_code ec;
        fs::remove_all(item, ec);
        fs::remove(item.parent_path() / (L"$I" + item.filename().native().substr(2)), ec);
    }
}
#endif

/// Why no file system other than the one of `here` can be used, or nothing.
inline std::optional<std::string> noOtherFileSystem([[maybe_unused]] const fs::path& here)
{
#ifdef _WIN32
    if (!secondDrive()) {
        return "no second file system: QM_SECOND_DRIVE names no drive (such as D:\\)";
    }
#else
    struct stat a {
    }, b{};
    if (::stat(here.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) {
        return "no second file system: /dev/shm is missing or on the same device as " + here.string();
    }
#endif
    return std::nullopt;
}

/// The folder of a second file system the tests may make folders in (see noOtherFileSystem).
inline fs::path otherFileSystem()
{
#ifdef _WIN32
    return *secondDrive();
#else
    return "/dev/shm";
#endif
}

} // namespace qmtest
