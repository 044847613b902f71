#pragma once
// The form in which the name filter compares text: lower case and without accents, so "resume"
// finds "Résumé.pdf" and "CAFE" finds "café.txt".

#include <string>
#include <string_view>

namespace quillmere::ui {

/// `utf8` lower-cased, with its letters' accents and other combining marks taken off; text that is
/// all ASCII is only lower-cased, without the cost of a decomposition.
std::string searchText(std::string_view utf8);

} // namespace quillmere::ui
