// A dry run tells exactly what the real run then does: on random trees whose files clash with
// each other and with what is there (the same names in many folders, overwrite chains, category
// folders that exist already), in both modes and under every strategy, each file's predicted
// target is the one the real run uses, and every count is the same.

#include "engine_test_support.h"

#include "record/undo_log_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>

namespace qmtest {
namespace {

class DryRunPrediction : public EngineTest {};

/// What a run said it did (a dry run) or did (a real run), file by file, and its counts.
struct Told {
    std::map<std::string, std::string> targets; ///< source below the root -> target below the destination
    std::int64_t processed = 0;
    std::int64_t skipped = 0;
    std::int64_t errors = 0;
    std::int64_t renamed = 0;
    std::int64_t replaced = 0;
    std::int64_t inPlace = 0;
    std::int64_t foldersRemoved = 0;

    bool operator==(const Told&) const = default;
};

void PrintTo(const Told& told, std::ostream* out)
{
    *out << "processed " << told.processed << ", skipped " << told.skipped << ", errors " << told.errors << ", renamed "
         << told.renamed << ", replaced " << told.replaced << ", in place " << told.inPlace << ", folders removed "
         << told.foldersRemoved << "\n";
    for (const auto& [from, to] : told.targets) {
        *out << "  " << from << " -> " << to << "\n";
    }
}

Told countsOf(const FlattenResult& result)
{
    Told told;
    told.processed = result.processed();
    told.skipped = result.skipped();
    told.errors = result.errors();
    told.renamed = result.details().renamed;
    told.replaced = result.details().replaced;
    told.inPlace = result.details().alreadyInPlace;
    told.foldersRemoved = result.details().foldersRemoved;
    return told;
}

/// A relative path as both sides can be compared: on Windows the log keeps paths lower-cased.
std::string comparable(std::string text)
{
#ifdef _WIN32
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
    return text;
}

/// `path` below `folder`, compared as text (the log may spell the drive in another case than
/// its entries).
std::string below(const fs::path& path, const fs::path& folder)
{
    const std::string whole = comparable(displayText(path));
    const std::string start = comparable(displayText(folder));
    return whole.starts_with(start) ? whole.substr(std::min(whole.size(), start.size() + 1)) : whole;
}

/// The targets a dry run names, from the places of its lines that say where a file would go.
Told predicted(const FlattenResult& result, const fs::path& root, const fs::path& dest)
{
    Told told = countsOf(result);
    const LogLines& logs = result.logs();
    for (std::size_t i = 0; i < logs.size(); ++i) {
        const LogKind kind = logs[i].kind();
        if (kind == LogKind::wouldPlace || kind == LogKind::wouldRename || kind == LogKind::wouldReplace) {
            const LinePaths paths = logs.pathsOf(i).value();
            told.targets[below(paths.source, root)] = below(paths.target, dest);
        }
    }
    return told;
}

/// The targets the real run used, from its undo log.
Told done(const FlattenResult& result)
{
    Told told = countsOf(result);
    if (!result.undoLogPath()) {
        return told;
    }
    detail::UndoRecordReader log(*result.undoLogPath());
    for (std::size_t i = 0; i < log.size(); ++i) {
        const detail::RecordEntry entry = log.entry(i);
        told.targets[below(entry.src, log.run().root)] = below(entry.dest, log.run().dest);
    }
    return told;
}

/// A run over every file of `source` into `dest` (the source itself when not given).
FlattenOptions optionsFor(const fs::path& source, const std::optional<fs::path>& dest, ConflictStrategy strategy)
{
    FlattenOptions o;
    o.sourcePath = source;
    o.destPath = dest;
    o.allFiles = true;
    o.conflictStrategy = strategy;
    return o;
}

/// The dry run of `options`, then the real run.
std::pair<RunOutcome, RunOutcome> dryRunThenRealRun(FlattenOptions options)
{
    options.dryRun = true;
    RunOutcome dry = runFlatten(options);
    options.dryRun = false;
    return {std::move(dry), runFlatten(options)};
}

TEST_F(DryRunPrediction, DryRunNamesEveryTargetAndCountOfTheRealRun)
{
    const char* folderNames[] = {"2019-01-03", "2019-12-14", "x", "Images", "deep"};
    const char* fileNames[] = {"IMG_0001.JPG", "IMG_0002.JPG", "a.jpg", "a (1).jpg", "notes.txt", "song.mp3"};
    int runs = 0;
#ifdef _WIN32
    const unsigned seeds = 3; // under wine each run is slow
#else
    const unsigned seeds = 6;
#endif
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        for (const FlattenMode mode : {FlattenMode::move, FlattenMode::copy}) {
            for (const ConflictStrategy strategy :
                 {ConflictStrategy::autoRename, ConflictStrategy::skip, ConflictStrategy::overwrite}) {
                for (const bool byCategory : {false, true}) {
                    for (const bool inPlace : {true, false}) {
                        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + toString(mode) + ", " +
                                     toString(strategy) + (byCategory ? ", by category" : "") +
                                     (inPlace ? ", in place" : ", elsewhere"));
                        std::mt19937 random(seed);
                        const fs::path base = work() / ("case" + std::to_string(++runs));
                        const fs::path source = base / "src";
                        const fs::path dest = inPlace ? source : base / "out";
                        std::vector<fs::path> folders = {source};
                        for (int i = 0; i < 7; ++i) {
                            folders.push_back(folders[random() % folders.size()] / folderNames[random() % 5]);
                            fs::create_directories(folders.back());
                        }
                        for (int i = 0; i < 24; ++i) {
                            writeFile(folders[random() % folders.size()] / fileNames[random() % 6],
                                      "file " + std::to_string(i));
                        }
                        if (!inPlace) {
                            for (int i = 0; i < 4; ++i) {
                                const fs::path folder = byCategory && i % 2 ? dest / "Images" : dest;
                                writeFile(folder / fileNames[random() % 6], "there " + std::to_string(i));
                            }
                        }
                        FlattenOptions o = optionsFor(source, inPlace ? std::optional<fs::path>() : dest, strategy);
                        o.mode = mode;
                        o.organizeByCategory = byCategory;
                        const auto [dry, real] = dryRunThenRealRun(o);

                        EXPECT_EQ(predicted(dry.result, source, dest), done(real.result));
                        EXPECT_EQ(real.result.errors(), 0) << ::testing::PrintToString(real.messages());
                    }
                }
            }
        }
    }
}

// A category folder that is a link is never used: under every strategy the dry run says what the
// real run then says of the files that would go there, also of one whose name is taken behind it.
TEST_F(DryRunPrediction, CategoryFolderThatIsALinkIsToldAlikeByBoth)
{
#ifdef _WIN32
    GTEST_SKIP() << "links a test cannot count on there";
#else
    for (const ConflictStrategy strategy :
         {ConflictStrategy::autoRename, ConflictStrategy::skip, ConflictStrategy::overwrite}) {
        SCOPED_TRACE(toString(strategy));
        const fs::path base = work() / toString(strategy);
        writeFile(base / "src" / "a" / "taken.jpg", "mine");
        writeFile(base / "src" / "a" / "free.jpg", "mine too");
        writeFile(base / "elsewhere" / "taken.jpg", "theirs");
        fs::create_directories(base / "out");
        fs::create_directory_symlink(base / "elsewhere", base / "out" / "Images");
        FlattenOptions o = optionsFor(base / "src", base / "out", strategy);
        o.organizeByCategory = true;
        const auto [dry, real] = dryRunThenRealRun(o);

        EXPECT_EQ(countsOf(dry.result), countsOf(real.result)) << ::testing::PrintToString(real.messages());
        EXPECT_EQ(readFile(base / "elsewhere" / "taken.jpg"), "theirs");
        EXPECT_EQ(readFile(base / "src" / "a" / "free.jpg"), "mine too") << "nothing goes through the link";
    }
#endif
}

} // namespace
} // namespace qmtest
