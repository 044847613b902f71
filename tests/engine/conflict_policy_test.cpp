// The one table of conflict strategies and the one rule that turns a clash into an action.

#include "quillmere/conflict_policy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace quillmere;

// Ties the words, the enumerators and the table together, so a new strategy has to be added to all
// three and to the expected set below.
TEST(ConflictPolicy, EachStrategyHasOneWordThatReadsBackAndRenameIsTheDefault)
{
    const auto strategies = conflictStrategies();
    ASSERT_EQ(strategies.size(), 3u);
    EXPECT_EQ(strategies.front().strategy, ConflictStrategy::autoRename);
    std::set<std::string_view> words;
    for (const ConflictStrategyInfo& info : strategies) {
        SCOPED_TRACE(std::string(info.word));
        // insert gives false in second when the word is already in the set, so two strategies
        // sharing a word fail here.
        EXPECT_TRUE(words.insert(info.word).second);
        EXPECT_FALSE(info.label.empty());
        EXPECT_FALSE(info.explanation.empty());
        EXPECT_EQ(conflictStrategyFromWord(info.word), info.strategy);
        // Compares addresses, not values: both functions must hand out the same table element, so
        // neither may return a copy.
        EXPECT_EQ(&conflictStrategyInfo(info.strategy), &info);
    }
    EXPECT_EQ(words, (std::set<std::string_view>{"rename", "skip", "overwrite"}));
    // Reading is exact: a capital letter, the enumerator's own name or a trailing space is enough
    // for no match.
    for (const char* unknown : {"", "Rename", "autoRename", "replace", "skip "}) {
        EXPECT_FALSE(conflictStrategyFromWord(unknown)) << unknown;
    }
}

TEST(ConflictPolicy, AClashBecomesWhatItsStrategySaysAndAFreeNameIsAlwaysUsed)
{
    struct Case {
        ConflictStrategy strategy;
        ClashAction whenTaken;
    };
    for (const Case& c :
         {Case{ConflictStrategy::autoRename, ClashAction::placeRenamed},
          Case{ConflictStrategy::skip, ClashAction::skip}, Case{ConflictStrategy::overwrite, ClashAction::replace}}) {
        EXPECT_EQ(clashAction(c.strategy, true), c.whenTaken);
        // With a free name the strategy has no say: skip and overwrite place the file at its
        // target just as autoRename does.
        EXPECT_EQ(clashAction(c.strategy, false), ClashAction::placeAtTarget);
    }
}
