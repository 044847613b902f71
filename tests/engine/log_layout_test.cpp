// Where a log's entries lie, as an undo's record keeps it for an undo run again after a kill: read
// back exactly as written, and taken only for the very log it was made of, as that log stands.

#include "engine_test_support.h"

#include "record/log_layout_text.h"
#include "record/undo_log_reader.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace quillmere;
using namespace qmtest;

std::string lineOf(const detail::LogLayout& layout)
{
    std::string line;
    const auto ec = detail::writeLayoutLine(layout, [&](std::string_view part) {
        line += part;
        return std::error_code();
    });
    EXPECT_FALSE(ec);
    EXPECT_TRUE(line.ends_with('\n'));
    line.pop_back();
    return line;
}

detail::LogLayout layoutOf(std::vector<std::uint64_t> starts, std::uint64_t end, std::optional<std::int64_t> btime)
{
    detail::LogLayout layout;
    layout.log = {{18446744073709551615ull, 42}, 123456, -5, 1799063864118879450, btime};
    layout.starts = std::move(starts);
    layout.entriesEnd = end;
    return layout;
}

TEST(LogLayoutLine, ReadsBackExactlyWhatWasWrittenAndNothingElse)
{
    std::vector<std::uint64_t> many;
    for (std::uint64_t at = 60; many.size() < 30000; at += 150 + many.size() % 7) {
        many.push_back(at);
    }
    const detail::LogLayout cases[] = {
        layoutOf({60}, 61, std::nullopt), layoutOf({60, 220, 221}, 400, 7),
        layoutOf(many, many.back() + 150, std::nullopt), // written in several parts
    };
    for (const detail::LogLayout& written : cases) {
        const std::string line = lineOf(written);
        EXPECT_TRUE(detail::isLayoutLine(line));
        const auto read = detail::readLayoutLine(line);
        ASSERT_TRUE(read) << line.substr(0, 200);
        EXPECT_EQ(read->log, written.log);
        EXPECT_EQ(read->starts, written.starts);
        EXPECT_EQ(read->entriesEnd, written.entriesEnd);
    }

    // A line a kill cut short, at any byte, is no layout; nor is one whose starts do not rise
    // within the list of entries.
    const std::string line = lineOf(cases[1]);
    for (std::size_t length = 0; length < line.size(); ++length) {
        EXPECT_FALSE(detail::readLayoutLine(line.substr(0, length))) << line.substr(0, length);
    }
    const std::string listStart = line.substr(0, line.find('[') + 1);
    for (const std::string list : {"60,160,0]}}", "60,160,400]}}", "400]}}", "060,160]}}", "]}}", "60,,160]}}",
                                   "60,160]}} ", "60,160]}", "60,-1]}}", "60,1000000000000000000000]}}"}) {
        EXPECT_FALSE(detail::readLayoutLine(listStart + list)) << list;
    }
    EXPECT_TRUE(detail::readLayoutLine(listStart + "60,160,179]}}")) << "the last start just before the end";
}

class LogLayoutOfALog : public EngineTest {
protected:
    /// Flattens three files whose paths differ in length; the run's log.
    fs::path flattenThreeFiles()
    {
        return flattenFiles({{"sub/a.txt", "A"}, {"sub/bbbb.txt", "B"}, {"sub/deeper/c.txt", "C"}});
    }

    static std::vector<std::pair<std::string, std::string>> placesOf(detail::UndoRecordReader& reader)
    {
        std::vector<std::pair<std::string, std::string>> places;
        for (std::size_t i = 0; i < reader.size(); ++i) {
            const detail::RecordEntry entry = reader.entry(i);
            places.emplace_back(fs::path(entry.src).string(), fs::path(entry.dest).string());
        }
        return places;
    }

    /// Writes `text` over the log in place, its modification time set back as it was.
    static void rewriteKeepingTime(const fs::path& log, const std::string& text)
    {
        const auto time = fs::last_write_time(log);
        {
            std::ofstream out(log, std::ios::binary | std::ios::in | std::ios::out);
            out << text;
        }
        fs::last_write_time(log, time);
    }
};

TEST_F(LogLayoutOfALog, IsTakenForTheLogItWasMadeOfAndReadsItAsACheckWould)
{
    const fs::path log = flattenThreeFiles();
    ASSERT_FALSE(log.empty());
    detail::UndoRecordReader checked(log);
    ASSERT_TRUE(checked.layout());
    EXPECT_FALSE(checked.tookCheckedLayout());
    const auto places = placesOf(checked);

    detail::UndoRecordReader again(log, *checked.layout());
    EXPECT_TRUE(again.tookCheckedLayout());
    EXPECT_EQ(placesOf(again), places);
    EXPECT_EQ(again.run().root, checked.run().root);
    EXPECT_EQ(again.run().folders.size(), checked.run().folders.size());
    ASSERT_TRUE(again.layout());
    EXPECT_EQ(again.layout()->starts, checked.layout()->starts);

    // Places that do not fit the text, though the log is the version they were made of, are
    // checked again rather than read where they no longer lie.
    for (const int shift : {-1, 1}) {
        detail::LogLayout misplaced = *checked.layout();
        misplaced.starts[1] += static_cast<std::uint64_t>(shift);
        detail::UndoRecordReader shifted(log, misplaced);
        EXPECT_FALSE(shifted.tookCheckedLayout()) << shift;
        EXPECT_EQ(placesOf(shifted), places) << shift;
    }
    detail::LogLayout longer = *checked.layout();
    longer.entriesEnd += 1;
    EXPECT_FALSE(detail::UndoRecordReader(log, longer).tookCheckedLayout());
}

// Someone rewrites the log, the same size and the same modification time: a layout of what it
// held is not taken, whether its places would still fit or not.
TEST_F(LogLayoutOfALog, IsNotTakenForALogChangedSinceWhateverItsSizeAndTime)
{
    const fs::path log = flattenThreeFiles();
    ASSERT_FALSE(log.empty());
    const detail::LogLayout layout = *detail::UndoRecordReader(log).layout();
    const std::string text = readFile(log);
    const std::vector<std::uint64_t>& at = layout.starts;
    ASSERT_EQ(at.size(), 3u);

    // The first two entries swapped: the places no longer fit. One letter of a name changed: they do.
    std::string swapped = text.substr(0, at[0]) + text.substr(at[1], at[2] - 1 - at[1]) + "," +
                          text.substr(at[0], at[1] - 1 - at[0]) + text.substr(at[2] - 1);
    std::string renamed = text;
    renamed[renamed.find("c.txt\"")] = 'x';
    for (const std::string& changed : {swapped, renamed}) {
        ASSERT_EQ(changed.size(), text.size());
        rewriteKeepingTime(log, changed);
        const std::string expected = (fs::path(log).replace_extension(".expected")).string();
        writeFile(expected, changed);
        detail::UndoRecordReader plain{fs::path(expected)};
        const auto places = placesOf(plain);

        detail::UndoRecordReader reader(log, layout);
        EXPECT_FALSE(reader.tookCheckedLayout());
        EXPECT_EQ(placesOf(reader), places);
        fs::remove(expected);
    }
}

} // namespace
