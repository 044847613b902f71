/*
 * Gives a test its own temporary folder and runs the CLI with its state kept inside. launch()
 * prepares arguments and environment; run() lays the caller's variables over them and starts the
 * child, while callers that need another program change the launch themselves. The free functions
 * turn the child's output into JSON and pick from its "logs". Paths are UTF-8 text wherever they
 * enter or leave.
 */
#include "sandbox.h"

#include "quillmere/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace quillmere::test {

// m_tree is declared before m_root, so the folder exists by the time its path is read here.
Sandbox::Sandbox() : m_root(m_tree.path())
{
}

fs::path Sandbox::operator/(std::string_view relative) const
{
    return m_root / pathFromUtf8(relative);
}

fs::path Sandbox::logDir() const
{
    // Must match the LOCALAPPDATA set in launch(), or logs() would look where the CLI does not
    // write.
    return m_root / "appdata" / "Quillmere" / "undo_logs";
}

std::vector<fs::path> Sandbox::logs() const
{
    std::vector<fs::path> result;
    std::error_code error;
    // Before the first log is written the folder may not exist; the error code turns that into an
    // empty result. The order of the entries is not defined.
    for (const auto& entry : fs::directory_iterator(logDir(), error)) {
        result.push_back(entry.path());
    }
    return result;
}

void Sandbox::write(std::string_view relative, std::string_view content) const
{
    qmtest::writeFile(*this / relative, content);
}

ChildLaunch Sandbox::launch(std::vector<std::string> args) const
{
    ChildLaunch launch;
    launch.args = std::move(args);
    // Every place the engine may keep state or a trash points into the sandbox.
    launch.env["LOCALAPPDATA"] = utf8FromPath(m_root / "appdata");
    // No value means that the variable is removed, so the one of the person running the tests
    // cannot reach the child.
    launch.env["APPDATA"] = std::nullopt;
    launch.env["XDG_STATE_HOME"] = utf8FromPath(m_root / "state");
    launch.env["XDG_DATA_HOME"] = utf8FromPath(m_root / "data");
    launch.env["HOME"] = utf8FromPath(m_root / "home");
    launch.env["NO_COLOR"] = std::nullopt;
    return launch;
}

ChildOutput Sandbox::run(std::vector<std::string> args, std::map<std::string, std::optional<std::string>> env,
                         bool terminal) const
{
    ChildLaunch childLaunch = launch(std::move(args));
    // These come after launch()'s own settings and so win over them; an entry without a value
    // unsets the variable.
    for (auto& [name, value] : env) {
        childLaunch.env[name] = value;
    }
    childLaunch.terminal = terminal;
    return runChild(childLaunch);
}

std::string text(const fs::path& path)
{
    return utf8FromPath(path);
}

std::string genericText(const fs::path& path)
{
    std::string result = utf8FromPath(path);
    // Only where the separator differs: on POSIX a backslash is an ordinary character in a name
    // and must stay.
    if constexpr (fs::path::preferred_separator != '/') {
        std::replace(result.begin(), result.end(), static_cast<char>(fs::path::preferred_separator), '/');
    }
    return result;
}

nlohmann::json parseJson(const ChildOutput& output)
{
    try {
        return nlohmann::json::parse(output.out);
    } catch (const nlohmann::json::exception& error) {
        // ADD_FAILURE lets the function go on to return a value, which FAIL would not. Callers
        // that then use at() on the null get an exception.
        ADD_FAILURE() << "not JSON (" << error.what() << "):\n" << output.out << "\nstderr:\n" << output.err;
        return nullptr;
    }
}

std::vector<std::string> kindsOf(const nlohmann::json& result)
{
    std::vector<std::string> kinds;
    for (const auto& line : result.at("logs")) {
        kinds.push_back(line.at("kind").get<std::string>());
    }
    return kinds;
}

std::vector<nlohmann::json> linesOf(const nlohmann::json& result, std::string_view kind)
{
    std::vector<nlohmann::json> found;
    for (const auto& line : result.at("logs")) {
        if (line.at("kind").get<std::string>() == kind) {
            found.push_back(line);
        }
    }
    return found;
}

std::string lastName(const nlohmann::json& path)
{
    return text(pathFromUtf8(path.get<std::string>()).filename());
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    // A final line break adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", ""
    // and "b".
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

} // namespace quillmere::test
