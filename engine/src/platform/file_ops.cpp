/*
 * Finds entries by path text, names temporary copies, compares file contents, makes owner-only
 * folders, and wraps a few std::filesystem queries so that they hand back error codes. The
 * functions keep no state between calls except two things: the folder a RecentFolder holds open,
 * and the random engine each thread has for temporary names. Splitting a path is text work that
 * points into the caller's string, so that string must outlive the result. Content is compared in
 * chunks of 64 KiB, which keeps memory small however large the files are.
 */
#include "platform/file_ops.h"
// The parts of the seam that are the same on every system; the rest is in file_ops_posix.cpp and
// file_ops_win32.cpp.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <vector>

namespace quillmere::fileops {

std::optional<Version> versionOf(const OpenFolder& folder, EntryName name)
{
    EntryKind kind;
    return versionOf(folder, name, kind);
}

EntryName nameAtEndOf(const PathText& text)
{
#ifdef _WIN32
    const std::size_t separator = text.find_last_of(L"/\\");
#else
    const std::size_t separator = text.rfind('/');
#endif
    // For "/a/b" this points at "b", for "/a/" at the closing zero, an empty name. The pointer
    // lasts only as long as `text` is neither changed nor destroyed.
    return text.c_str() + (separator == PathText::npos ? 0 : separator + 1);
}

const OpenFolder* RecentFolder::holding(const PathText& text)
{
    // The folder's text within the path's: no path object is made for a file whose folder is open.
    const EntryName name = nameAtEndOf(text);
    // A bare name such as "b.txt" has no folder in its text to open.
    if (name == text.c_str()) {
        return nullptr;
    }
    // Leaves out the separator: in "/a/b.txt" the name starts at 3, so `end` is 2 and the folder
    // is "/a".
    std::size_t end = static_cast<std::size_t>(name - text.c_str()) - 1;
#ifdef _WIN32
    if (end == 0 || text[end - 1] == L':') {
        ++end; // "C:\\" and "\\" keep their separator, as parent_path keeps it
    }
#else
    if (end == 0) {
        end = 1; // the file lies in "/"
    }
#endif
    const std::basic_string_view<fs::path::value_type> folder(text.data(), end);
    // Text alone decides, so another spelling of the same folder opens it again. The pointer
    // returned is to the one member, and a later call for another folder changes what it refers
    // to.
    if (m_folder.isOpen() && m_folder.path().native() == folder) {
        return &m_folder;
    }
    if (m_folder.open(fs::path(folder))) {
        return nullptr;
    }
    return &m_folder;
}

fs::path temporarySiblingOf(const fs::path& target)
{
    // A name no one else will pick: twelve letters or digits from one draw (36^12 < 2^63).
    thread_local std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uint64_t draw = random();
    fs::path::value_type name[] = {'.', 'q', 'u', 'i', 'l', 'l', 'm', 'e', 'r', 'e', '-', 0,   0,   0, 0,
                                   0,   0,   0,   0,   0,   0,   0,   0,   '.', 'p', 'a', 'r', 't', 0};
    // Fills the twelve zeros between prefix and suffix, lowest base-36 digit first: a draw of 37
    // gives "110000000000". The zero after "part" stays, since the array is read as a terminated
    // string.
    for (std::size_t i = 11; i < 23; ++i, draw /= 36) {
        name[i] = static_cast<fs::path::value_type>(digits[draw % 36]);
    }
#ifdef _WIN32
    return target.parent_path() / name;
#else
    // Beside the target, without taking its path apart: a run names one for every file it copies.
    const std::string& text = target.native();
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        return fs::path(name);
    }
    std::string sibling;
    sibling.reserve(slash + 1 + sizeof name);
    sibling.append(text, 0, slash + 1).append(name);
    return fs::path(std::move(sibling));
#endif
}

bool isTemporarySiblingName(const fs::path& path)
{
    const fs::path::string_type name = path.filename().native();
    const fs::path::string_type prefix = fs::path(".quillmere-").native();
    const fs::path::string_type suffix = fs::path(".part").native();
    // The strict ">" asks for at least one character between prefix and suffix, and keeps the two
    // from overlapping. The middle itself is not checked: ".quillmere-a.part" passes too.
    return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::error_code createPrivateDirectories(const fs::path& path)
{
    // A folder that is already there ends the recursion with its permissions untouched.
    if (kindOf(path) == EntryKind::directory) {
        return {};
    }
    // The root is its own parent, so without the second test the recursion would not end there.
    if (path.has_parent_path() && path.parent_path() != path) {
        if (auto ec = createPrivateDirectories(path.parent_path())) {
            return ec;
        }
    }
    std::error_code ec;
    fs::create_directory(path, ec);
    if (ec) {
        return ec;
    }
    // Replaces whatever the umask left, so each folder made here ends as 0700 on POSIX.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    return ec;
}

bool sameContents(const fs::path& a, const fs::path& b, std::error_code& ec)
{
    ec.clear();
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second) {
        ec = std::make_error_code(std::errc::io_error);
        return false;
    }
    std::vector<char> left(1 << 16);
    std::vector<char> right(1 << 16);
    for (;;) {
        first.read(left.data(), static_cast<std::streamsize>(left.size()));
        second.read(right.data(), static_cast<std::streamsize>(right.size()));
        const auto got = first.gcount();
        if (got != second.gcount() || !std::equal(left.begin(), left.begin() + got, right.begin())) {
            return false;
        }
        // Two equal files of exactly 65536 bytes fill the first read without reaching the end; the
        // next round reads 0 bytes from both and settles it.
        if (got == 0 || first.eof() || second.eof()) {
            return first.eof() == second.eof();
        }
    }
}

std::optional<std::size_t> firstWithSameContents(const fs::path& file, const std::vector<fs::path>& candidates,
                                                 std::error_code& ec)
{
    ec.clear();
    std::ifstream original(file, std::ios::binary);
    if (!original) {
        ec = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    struct Candidate {
        // Position in the caller's list, kept because candidates that cannot be opened leave gaps
        // in `alive`.
        std::size_t index;
        std::ifstream stream;
    };
    std::vector<Candidate> alive;
    alive.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::ifstream stream(candidates[i], std::ios::binary);
        if (stream) {
            alive.push_back({i, std::move(stream)});
        }
    }
    std::vector<char> chunk(1 << 16);
    std::vector<char> theirs(chunk.size());
    while (!alive.empty()) {
        original.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = original.gcount();
        if (original.bad()) {
            ec = std::make_error_code(std::errc::io_error);
            return std::nullopt;
        }
        // The order of the survivors is kept, so the front one is always the earliest match. For
        // an original of 70000 bytes the second read gets 4464; a candidate one byte longer gets
        // 4465 and drops out.
        std::erase_if(alive, [&](Candidate& candidate) {
            candidate.stream.read(theirs.data(), static_cast<std::streamsize>(theirs.size()));
            return candidate.stream.bad() || candidate.stream.gcount() != got ||
                   !std::equal(chunk.begin(), chunk.begin() + got, theirs.begin());
        });
        if (original.eof()) {
            // The last chunk was short (or empty): a candidate with more bytes read more of them.
            if (!alive.empty()) {
                return alive.front().index;
            }
        }
    }
    return std::nullopt;
}

std::string describe(const std::error_code& ec)
{
    return ec.message();
}

std::error_code listFolder(const fs::path& folder, std::vector<fs::path>& entries)
{
    entries.clear();
    std::error_code ec;
    // The increment that takes `ec` is used because a range-based for would throw on a failed
    // step.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    return ec;
}

std::error_code resolvedPath(const fs::path& path, fs::path& resolved)
{
    std::error_code ec;
    resolved = fs::canonical(path, ec);
    return ec;
}

std::error_code weaklyResolvedPath(const fs::path& path, fs::path& resolved)
{
    std::error_code ec;
    // Made absolute first, since weakly_canonical may leave a relative path relative when no part
    // of it exists.
    const fs::path absolute = fs::absolute(path, ec);
    if (!ec) {
        resolved = fs::weakly_canonical(absolute, ec);
    }
    return ec;
}

std::error_code temporaryFolder(fs::path& folder)
{
    std::error_code ec;
    folder = fs::temp_directory_path(ec);
    return ec;
}

} // namespace quillmere::fileops
