#pragma once
// One query searched for again and again in a long text, as the file filter does at every key:
// set up once, and quick enough to go through a million names within a keystroke.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::ui {

class SubstringFinder {
public:
    /// Finds `needle`, which must not be empty.
    explicit SubstringFinder(std::string needle) : m_needle(std::move(needle)) {}

    /// The first position at or after `from` where the needle starts in `text`, or npos.
    std::size_t findIn(std::string_view text, std::size_t from) const;

private:
    std::string m_needle;
};

} // namespace quillmere::ui
