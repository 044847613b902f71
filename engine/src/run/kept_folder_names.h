#pragma once
// A file's name with the folders it was found in: "2019/12-14/IMG_0001.JPG" below the source
// becomes "2019 - 12-14 - IMG_0001.JPG", so a flattened file still tells where it came from.

#include <filesystem>
#include <string_view>

namespace quillmere::detail {

/// The parts of `relative` (a file's path below the source) joined with " - ", cut from the left
/// of its folders to the longest name a file system takes, never inside a character; the file's
/// own name is always whole. A name never begins with what is left of a " - " or with a dash.
std::filesystem::path::string_type nameWithFolders(std::basic_string_view<std::filesystem::path::value_type> relative);

} // namespace quillmere::detail
