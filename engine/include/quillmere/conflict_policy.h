#pragma once
// What a run does when a file's target name is taken: the strategies, how every front end names
// them, and the one rule that turns a clash into an action. A new strategy is a row of the table
// and a case of clashAction; the command line, its usage, the window's tiles and the tests read
// the table.

#include "quillmere/records.h"

#include <optional>
#include <span>
#include <string_view>

namespace quillmere {

/// One conflict strategy as the front ends name it.
struct ConflictStrategyInfo {
    ConflictStrategy strategy;
    std::string_view word;        ///< its word on the command line, e.g. "rename"
    std::string_view label;       ///< its tile's label in the window, e.g. "Skip duplicates"
    std::string_view explanation; ///< what it does, for a tooltip or a man page
};

/// Every strategy, in the order the front ends offer them; the first is the default.
std::span<const ConflictStrategyInfo> conflictStrategies();

/// The row of `strategy`.
const ConflictStrategyInfo& conflictStrategyInfo(ConflictStrategy strategy);

/// The strategy whose command-line word is `word`, or nothing.
std::optional<ConflictStrategy> conflictStrategyFromWord(std::string_view word);

/// What becomes of a file whose target name is checked.
enum class ClashAction {
    placeAtTarget, ///< the name is free: the file goes there
    skip,          ///< the file stays where it is
    placeRenamed,  ///< the file takes the first free name " (n)"
    replace,       ///< the file replaces the one at its target, which goes to the trash
};

/// What `strategy` makes of a file whose target name is `taken` or free.
ClashAction clashAction(ConflictStrategy strategy, bool taken);

} // namespace quillmere
