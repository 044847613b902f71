#pragma once
// Path arithmetic of the engine: the canonical form of a path, equality, containment and
// the conversion of paths to text that can be shown.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

/// Which platform's rules a pure path-text function applies.
enum class PathStyle {
    posix,   ///< '/' separator, case-sensitive names
    windows, ///< '\' separator ('/' accepted), names compared without letter case, lower-cased
};

/// The path style of the host this was built for.
PathStyle hostPathStyle();

/// Canonical text of an already absolute path: "." dropped, ".." resolved (dropped at the root),
/// empty components and trailing separators dropped, separators made the style's own;
/// windows style also lower-cases the whole text. Pure: touches no file system.
std::string canonicalText(std::string_view absolutePath, PathStyle style);
/// The same for wide text (the native form on Windows).
std::wstring canonicalText(std::wstring_view absolutePath, PathStyle style);

/// The canonical form of a path on this host: made absolute against the current folder, then
/// normalised as canonicalText does. Links are not resolved. An empty path stays empty.
std::filesystem::path canonicalPath(const std::filesystem::path& path);

/// The path as the user spelled it, made absolute and normalised as canonicalPath does, but with
/// its letter case kept: what the engine hands to the system and shows, where canonicalPath is
/// what it compares. The same as canonicalPath on POSIX.
std::filesystem::path normalisedPath(const std::filesystem::path& path);

/// normalisedPath of a path given as its native text, for texts read in bulk (a log's entries):
/// nothing when the text is not absolute, so it is never taken against the current folder.
std::optional<std::filesystem::path> normalisedAbsolutePath(
    std::basic_string_view<std::filesystem::path::value_type> native);

/// True when `native` is a path's text that normalisedPath and canonicalPath give back as it is:
/// on POSIX an absolute path in canonical form, as the engine writes the paths it records. Always
/// false on Windows, where callers take the full way.
bool isNormalisedText(std::basic_string_view<std::filesystem::path::value_type> native);

/// True when two paths name the same place after canonicalisation.
bool pathEquals(const std::filesystem::path& a, const std::filesystem::path& b);

/// True when `inner` lies strictly below `outer` (both canonical); a path is not within itself.
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

/// Pure form of isWithin on canonical texts of the given style.
bool isWithinText(std::string_view inner, std::string_view outer, PathStyle style);

/// The path named by UTF-8 text. On POSIX the bytes are taken as they are (names are bytes there).
std::filesystem::path pathFromUtf8(std::string_view text);

/// A path's text as UTF-8. On POSIX the native bytes as they are, valid UTF-8 or not; on Windows
/// it throws for a name that is not valid UTF-16 (see displayText for text that never throws).
std::string utf8FromPath(const std::filesystem::path& path);

/// A path as UTF-8 text for people: bytes that are not valid UTF-8 become U+FFFD.
/// Never throws; separators are the platform's own.
std::string displayText(const std::filesystem::path& path);

/// displayText of the last name of the path whose native text is `path` (all of it without a
/// separator), without making a path of it on POSIX.
std::string displayNameOf(std::basic_string_view<std::filesystem::path::value_type> path);

/// True when the path's native text is valid UTF-8 (always true on Windows).
bool isValidUtf8Path(const std::filesystem::path& path);

/// Replaces every invalid UTF-8 sequence in `bytes` by U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);

} // namespace quillmere
