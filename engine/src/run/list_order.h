#pragma once
// The order a run handles its files in: the file list's order (file_order.h), so the numbers
// given to clashing names follow what the user sees, in a dry run and a real run alike.

#include "run/path_list.h"

#include <cstdint>
#include <vector>

namespace quillmere::detail {

/// The indices of `files` in the file list's order of their paths below the shared folder (by
/// fileSortKeyOf); files of equal keys keep the order they have in `files`.
std::vector<std::uint32_t> listOrderOf(const PathList& files);

} // namespace quillmere::detail
