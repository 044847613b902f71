#pragma once
// Where a file name's extension starts: the one rule shared by the category lookup and the
// numbering of clashing names.

#include <string_view>

namespace quillmere::detail {

/// Position of the extension's dot in `name`, or the name's length when it has no extension
/// (no dot, or the only candidate dot is the first character).
template <class Char>
std::size_t extensionStart(std::basic_string_view<Char> name)
{
    const auto dot = name.rfind(Char('.'));
    return (dot == std::basic_string_view<Char>::npos || dot == 0) ? name.size() : dot;
}

} // namespace quillmere::detail
