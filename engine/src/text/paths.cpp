/*
 * Brings absolute paths to one textual form, so that equality and containment can be decided by
 * comparing characters, and converts between native paths and UTF-8. canonicalTextImpl does the
 * work for both path styles and both character widths. canonicalPath folds letter case on Windows
 * and is meant for comparison, while normalisedPath keeps the case. pathEquals canonicalises its
 * arguments itself, but the containment tests take them as they are, so callers must bring both
 * sides to the same form first. Links are not resolved anywhere here; only a relative path makes
 * the code ask the system, for the current directory.
 */
#include "quillmere/paths.h"

#include "text/text_case.h"

#include <vector>

namespace fs = std::filesystem;

namespace quillmere {
namespace {

template <class Char>
bool isSeparator(Char c, PathStyle style)
{
    // On POSIX a backslash is an ordinary character of a name and must not split it.
    return c == Char('/') || (style == PathStyle::windows && c == Char('\\'));
}

// Splits off the root of an absolute path: "/" on POSIX; "C:", "\\server\share" on Windows.
template <class Char>
std::basic_string_view<Char> rootPrefix(std::basic_string_view<Char> text, PathStyle style)
{
    // The prefix is empty here because canonicalTextImpl puts a separator after any prefix, and on
    // POSIX that separator is the root.
    if (style == PathStyle::posix) {
        return {};
    }
    if (text.size() >= 2 && text[1] == Char(':')) {
        return text.substr(0, 2);
    }
    if (text.size() >= 2 && isSeparator(text[0], style) && isSeparator(text[1], style)) {
        // UNC: two separators, server, separator, share.
        std::size_t pos = 2;
        int parts = 0;
        // For "\\srv\share\a" the first pass stops at 5, after the server, and steps over the
        // separator; the second stops at 11, after the share, so "\\srv\share" is returned. Text
        // that ends early, such as "\\srv", is returned whole.
        while (pos < text.size() && parts < 2) {
            while (pos < text.size() && !isSeparator(text[pos], style)) {
                ++pos;
            }
            ++parts;
            if (parts < 2 && pos < text.size()) {
                ++pos;
            }
        }
        return text.substr(0, pos);
    }
    return {};
}

// True when a POSIX path's text is in canonical form already, as most are: "/" and names that are
// neither empty, "." nor "..".
template <class Char>
bool isCanonicalPosixText(std::basic_string_view<Char> text)
{
    if (text.empty() || text[0] != Char('/')) {
        return false;
    }
    // The root alone is accepted here, since the loop would take the nothing after its "/" for an
    // empty name.
    if (text.size() == 1) {
        return true;
    }
    std::size_t start = 1;
    // Runs one step past the last character so that the last name is checked like the others. For
    // "/a/" that step finds a name of length 0 and the text is refused, so a trailing separator is
    // not canonical.
    for (std::size_t pos = 1; pos <= text.size(); ++pos) {
        if (pos < text.size() && text[pos] != Char('/')) {
            continue;
        }
        const std::size_t length = pos - start;
        if (length == 0 ||
            (text[start] == Char('.') && (length == 1 || (length == 2 && text[start + 1] == Char('.'))))) {
            return false;
        }
        start = pos + 1;
    }
    return true;
}

template <class Char>
std::basic_string<Char> canonicalTextImpl(std::basic_string_view<Char> text, PathStyle style, bool foldCase = true)
{
    using String = std::basic_string<Char>;
    using View = std::basic_string_view<Char>;
    const Char separator = style == PathStyle::windows ? Char('\\') : Char('/');
    if (style == PathStyle::posix && isCanonicalPosixText(text)) {
        return String(text);
    }

    const View root = rootPrefix(text, style);
    String prefix(root);
    if (style == PathStyle::windows) {
        for (auto& c : prefix) {
            if (c == Char('/')) {
                c = Char('\\');
            }
        }
    }

    // Views into `text`, so no name is copied before the result is built.
    std::vector<View> parts;
    std::size_t pos = root.size();
    while (pos < text.size()) {
        while (pos < text.size() && isSeparator(text[pos], style)) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < text.size() && !isSeparator(text[pos], style)) {
            ++pos;
        }
        const View part = text.substr(start, pos - start);
        if (part.empty() || (part.size() == 1 && part[0] == Char('.'))) {
            continue;
        }
        // ".." takes back the name before it by text alone: "/a/b/../c" becomes "/a/c", even if b
        // is a link to somewhere else.
        if (part.size() == 2 && part[0] == Char('.') && part[1] == Char('.')) {
            if (!parts.empty()) {
                parts.pop_back(); // at the root ".." is dropped
            }
            continue;
        }
        parts.push_back(part);
    }

    String out = prefix;
    // Added even when no names follow, so a root comes out as "/" or "C:\". Other results never
    // end in a separator, and isWithinImpl relies on that difference.
    out += separator;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out.append(parts[i]);
    }

    // Folding comes last so that the drive or the server and share are folded along with the
    // names.
    if (style == PathStyle::windows && foldCase) {
        if constexpr (std::is_same_v<Char, wchar_t>) {
            out = detail::lowerWide(out);
        } else {
            out = detail::lowerUtf8(out);
        }
    }
    return out;
}

} // namespace

PathStyle hostPathStyle()
{
#ifdef _WIN32
    return PathStyle::windows;
#else
    return PathStyle::posix;
#endif
}

std::string canonicalText(std::string_view absolutePath, PathStyle style)
{
    return canonicalTextImpl<char>(absolutePath, style);
}

std::wstring canonicalText(std::wstring_view absolutePath, PathStyle style)
{
    return canonicalTextImpl<wchar_t>(absolutePath, style);
}

namespace {

// The native text of `path` made absolute; `path` itself when it is (most are), without a copy.
const fs::path::string_type& absoluteText(const fs::path& path, fs::path& made)
{
    // The result refers to `path` or to `made`, so both must outlive its use.
    if (path.is_absolute()) {
        return path.native();
    }
    std::error_code ec;
    made = fs::absolute(path, ec);
    return ec ? path.native() : made.native();
}

} // namespace

fs::path canonicalPath(const fs::path& path)
{
    // An empty path names no place: it must never come to mean the root.
    if (path.empty()) {
        return {};
    }
    fs::path made;
    return fs::path(canonicalText(absoluteText(path, made), hostPathStyle()));
}

// Like canonicalPath but with the letter case kept: on Windows "C:/A/../B" gives "C:\B" here and
// "c:\b" there.
fs::path normalisedPath(const fs::path& path)
{
    if (path.empty()) {
        return {};
    }
    using View = std::basic_string_view<fs::path::value_type>;
    fs::path made;
    return fs::path(canonicalTextImpl<fs::path::value_type>(View(absoluteText(path, made)), hostPathStyle(), false));
}

// Returns nothing for a relative or empty path instead of completing it from the current
// directory, so a recorded path cannot change its meaning with where the program was started.
std::optional<fs::path> normalisedAbsolutePath(std::basic_string_view<fs::path::value_type> native)
{
#ifdef _WIN32
    if (!fs::path(native).is_absolute()) {
        return std::nullopt;
    }
#else
    if (native.empty() || native.front() != '/') {
        return std::nullopt;
    }
#endif
    return fs::path(canonicalTextImpl<fs::path::value_type>(native, hostPathStyle(), false));
}

bool isNormalisedText(std::basic_string_view<fs::path::value_type> native)
{
#ifdef _WIN32
    (void)native;
    // On Windows false does not mean that the text needs changing, only that this quick test
    // cannot vouch for it.
    return false;
#else
    return isCanonicalPosixText(native);
#endif
}

bool pathEquals(const fs::path& a, const fs::path& b)
{
    // Compares text, not files: two links to one file are unequal, and two empty paths are equal.
    return canonicalPath(a).native() == canonicalPath(b).native();
}

template <class Char>
static bool isWithinImpl(std::basic_string_view<Char> inner, std::basic_string_view<Char> outer, PathStyle style)
{
    // A folder does not lie within itself. The length test also keeps the index in the last line
    // in range.
    if (inner.size() <= outer.size() || inner.substr(0, outer.size()) != outer) {
        return false;
    }
    // The root ends with a separator already; any other folder must be followed by one.
    if (!outer.empty() && isSeparator(outer.back(), style)) {
        return true;
    }
    // Without this test "/a/bc" would count as lying within "/a/b".
    return isSeparator(inner[outer.size()], style);
}

bool isWithinText(std::string_view inner, std::string_view outer, PathStyle style)
{
    return isWithinImpl<char>(inner, outer, style);
}

// Neither path is normalised or folded here; on Windows the caller has to pass canonical paths or
// a difference in case hides the match.
bool isWithin(const fs::path& inner, const fs::path& outer)
{
    using View = std::basic_string_view<fs::path::value_type>;
    return isWithinImpl<fs::path::value_type>(View(inner.native()), View(outer.native()), hostPathStyle());
}

fs::path pathFromUtf8(std::string_view text)
{
#ifdef _WIN32
    // A plain char string would be read in the ANSI code page.
    return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
#else
    return fs::path(std::string(text));
#endif
}

std::string utf8FromPath(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
#else
    // The bytes are returned unchanged and need not be valid UTF-8; displayText is the one for
    // showing.
    return path.native();
#endif
}

std::string displayText(const fs::path& path)
{
#ifdef _WIN32
    try {
        return utf8FromPath(path);
    } catch (const std::exception&) {
        // A Windows name can hold unpaired surrogates, for which the conversion may throw; the
        // placeholder lets the message be made all the same.
        return "?";
    }
#else
    return detail::replaceInvalidUtf8(path.native());
#endif
}

// "/a/b.txt" gives "b.txt"; a path that ends in a separator gives an empty name.
std::string displayNameOf(std::basic_string_view<fs::path::value_type> path)
{
#ifdef _WIN32
    return displayText(fs::path(path).filename());
#else
    return detail::replaceInvalidUtf8(path.substr(path.rfind('/') + 1)); // npos + 1: all of it
#endif
}

bool isValidUtf8Path(const fs::path& path)
{
#ifdef _WIN32
    (void)path;
    return true;
#else
    return detail::isValidUtf8(path.native());
#endif
}

std::string sanitizeUtf8(std::string_view bytes)
{
    return detail::replaceInvalidUtf8(bytes);
}

} // namespace quillmere
