#pragma once
// Free names for clashing files: "name (1).ext", "name (2).ext", ... in a target folder.

#include "platform/file_ops.h"
#include "scan/name_parts.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace quillmere::detail {

namespace fs = std::filesystem;

// Longest file name most file systems accept, in bytes (code units on Windows).
constexpr std::size_t maxNameLength = 255;

// Splits a name into base and extension by the category lookup's rule.
inline std::pair<fs::path::string_type, fs::path::string_type> splitName(const fs::path& name)
{
    const auto& text = name.native();
    const std::size_t dot = detail::extensionStart(std::basic_string_view<fs::path::value_type>(text));
    return {text.substr(0, dot), text.substr(dot)};
}

template <class Number>
inline fs::path::string_type decimal(Number n)
{
    const std::string digits = std::to_string(n);
    return fs::path::string_type(digits.begin(), digits.end());
}

// The name a clash gets the `n`th time: "base (n)" and the extension.
inline fs::path::string_type numberedName(const fs::path::string_type& base, const fs::path::string_type& extension,
                                          unsigned long long n)
{
    fs::path::string_type name = base;
    name += fs::path::value_type(' ');
    name += fs::path::value_type('(');
    name += decimal(n);
    name += fs::path::value_type(')');
    name += extension;
    return name;
}

// Finds free names for clashing files. Within one run names in a target folder are only ever
// added, so the search for a base name resumes where the previous one ended instead of probing
// "name (1)", "name (2)", ... from the start for every file; each candidate is still tested on disk.
class UniqueNamer {
public:
    // The first free path in `folder` for `name`, whose plain form is known to be taken, with what
    // stands at a path told by `kindAt` (the disk, or a dry run's picture of it); fails on a
    // candidate too long to exist.
    template <typename KindAt>
    std::error_code uniqueDest(const fs::path& folder, const fs::path& name, fs::path& result, const KindAt& kindAt)
    {
        const auto [base, extension] = splitName(name);
        auto& next = m_nextNumber[(folder / name).native()];
        if (next == 0) {
            next = 1;
        }
        for (;; ++next) {
            fs::path::string_type candidate = numberedName(base, extension, next);
            if (candidate.size() > maxNameLength) {
                return std::make_error_code(std::errc::filename_too_long);
            }
            fs::path path = folder / candidate;
            if (kindAt(path) == fileops::EntryKind::none) {
                result = std::move(path);
                m_lastFound = &next;
                return {};
            }
        }
    }

    // The name that the last uniqueDest gave is now in use: the next search starts after it.
    void claimLast()
    {
        if (m_lastFound) {
            ++*m_lastFound;
        }
        m_lastFound = nullptr;
    }

private:
    std::unordered_map<fs::path::string_type, unsigned long long> m_nextNumber;
    unsigned long long* m_lastFound = nullptr;
};

} // namespace quillmere::detail
