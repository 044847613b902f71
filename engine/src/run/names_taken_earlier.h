#pragma once
// Which files of a run come after another file of the same name: in a flatten their plain name
// is sure to be taken by the time they are placed, so no rename is tried under it first.

#include "run/path_list.h"

#include <vector>

namespace quillmere::detail {

/// For each file of `files`, in their order, true when an earlier one has the same file name (now
/// and then also for another name, which only costs that file a look at its target first).
std::vector<bool> namesTakenEarlier(const PathList& files);

} // namespace quillmere::detail
