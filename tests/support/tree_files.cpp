/*
 * Makes throw-away folders on the real file system and turns a tree into a map of strings that
 * tests can compare. A TempTree creates its folder in the constructor and removes it in the
 * destructor, so paths taken from it hold only while it lives. The usual course is to write files
 * below it, run the code under test, and compare snapshots, which get file contents through
 * readFile and names through genericUtf8. Failures to create, write or read are thrown, while
 * removal stays silent.
 */
#include "tree_files.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace fs = std::filesystem;

namespace qmtest {

namespace {

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

} // namespace

#ifndef _WIN32
std::string shellQuote(const fs::path& path)
{
    std::string out = "'";
    for (char c : path.native()) {
        // A single quote cannot stand inside single quotes, so each one closes the string, adds an
        // escaped quote and opens it again: a'b becomes 'a'\''b'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}
#endif

TempTree::TempTree(const fs::path& base)
{
#ifdef _WIN32
    // No mkdtemp: a random name, made with a call that fails when the name is taken.
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        const fs::path candidate = base / ("qm-test-" + std::to_string(random() % 1'000'000'000));
        std::error_code ec;
        // The result is false both for a name already taken and for an error, so either one moves
        // on to the next candidate, up to 100 tries.
        if (fs::create_directory(candidate, ec)) {
            m_path = candidate;
        }
    }
    if (m_path.empty()) {
        throw std::runtime_error("cannot make a folder below " + utf8(base));
    }
#else
    std::string pattern = (base / "qm-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp needs a terminated, writable buffer, because it overwrites the six X characters in
    // place; the final name is then read back from the same buffer.
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed below " + base.string());
    }
    m_path = fs::path(buffer.data());
#endif
}

TempTree::~TempTree()
{
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ec);
#ifndef _WIN32
    if (ec) {
        // Something was left immutable by a failed test, or paths are too long for one call:
        // clear the attribute and let rm, which walks by folder handles, try again.
        const std::string command =
            "chattr -R -i " + shellQuote(m_path) + " >/dev/null 2>&1; rm -rf " + shellQuote(m_path);
        (void)std::system(command.c_str());
    }
#endif
}

void writeFile(const fs::path& path, std::string_view content)
{
    fs::create_directories(path.parent_path());
    // Binary mode keeps line endings byte for byte on Windows, and trunc drops earlier content, so
    // writing the same path twice leaves just the second text.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot write " + utf8(path));
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + utf8(path));
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string genericUtf8(const fs::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::map<std::string, std::string> snapshot(const fs::path& folder, bool withFolders)
{
    std::map<std::string, std::string> out;
    std::error_code ec;
    // symlink_status looks at the entry itself, so a missing folder ends here, before the iterator
    // below could throw on it.
    if (!fs::exists(fs::symlink_status(folder, ec))) {
        return out;
    }
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        const std::string relative = genericUtf8(path.lexically_relative(folder));
        const auto status = it->symlink_status();
        // The status is that of the link itself, so a link to a folder lands here and not in the
        // folder branch; the iterator does not descend into it by default.
        if (fs::is_symlink(status)) {
            out[relative] = "-> " + utf8(fs::read_symlink(path));
        } else if (fs::is_directory(status)) {
            if (withFolders) {
                out[relative + "/"] = "";
            }
        } else {
            out[relative] = readFile(path);
        }
    }
    return out;
}

} // namespace qmtest
