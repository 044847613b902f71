/*
 * Keeps the word and display texts of each conflict strategy in one constant table, which the
 * lookups read, and turns a strategy plus "is the name taken" into an action without touching the
 * disk.
 */
#include "quillmere/conflict_policy.h"

#include <algorithm>
#include <array>

namespace quillmere {

namespace {

// Row order matters: callers get the rows in this order, and the first one is
// conflictStrategyInfo's fallback.
constexpr std::array<ConflictStrategyInfo, 3> table = {{
    {ConflictStrategy::autoRename, "rename", "Auto-Rename duplicates",
     "The file takes the first free name: name (1).ext, name (2).ext, and so on."},
    {ConflictStrategy::skip, "skip", "Skip duplicates", "The file stays where it is and is counted as skipped."},
    {ConflictStrategy::overwrite, "overwrite", "Overwrite existing",
     "The file replaces the one at its target, which goes to the trash."},
}};

} // namespace

std::span<const ConflictStrategyInfo> conflictStrategies()
{
    return table;
}

const ConflictStrategyInfo& conflictStrategyInfo(ConflictStrategy strategy)
{
    const auto* row = std::find_if(table.begin(), table.end(),
                                   [strategy](const ConflictStrategyInfo& info) { return info.strategy == strategy; });
    return row == table.end() ? table.front() : *row;
}

std::optional<ConflictStrategy> conflictStrategyFromWord(std::string_view word)
{
    for (const ConflictStrategyInfo& info : table) {
        // The match is exact, letter case included: "skip" is found, "Skip" gives nullopt.
        if (info.word == word) {
            return info.strategy;
        }
    }
    return std::nullopt;
}

ClashAction clashAction(ConflictStrategy strategy, bool taken)
{
    // A free target settles it before the strategy counts: even skip places the file then.
    if (!taken) {
        return ClashAction::placeAtTarget;
    }
    switch (strategy) {
    case ConflictStrategy::autoRename:
        return ClashAction::placeRenamed;
    case ConflictStrategy::skip:
        return ClashAction::skip;
    case ConflictStrategy::overwrite:
        return ClashAction::replace;
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the file is then
    // skipped, not placed.
    return ClashAction::skip;
}

} // namespace quillmere
