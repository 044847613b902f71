// Scale figures of the home screen controller: a scan of a real tree, filter keystrokes over
// 100,000 and 1,000,000 listed files (synthetic listings fed through the engine seam, no disk),
// the longest stall of the GUI thread while a big scan publishes, and heap bytes per listed file.
//
//   controller_bench [files-on-disk=100000]

#include "controller/flatten_engine.h"
#include "controller/home_page_state.h"
#include "screenless_host.h"

#include "quillmere/categories.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace quillmere;
using namespace quillmere::ui;
namespace fs = std::filesystem;

namespace {

/// Serves a prepared listing instead of reading the disk.
class SyntheticEngine : public FlattenEngine {
public:
    explicit SyntheticEngine(std::size_t count) : m_count(count) {}
    FolderListing scanFolder(const fs::path& folder) const override { return makeListing(folder, m_count); }

    // Builds the same kind of tree for any count: one folder per hundred files, with the files
    // spread evenly over them. The path passed in only becomes the root of the listing and need
    // not exist.
    static FolderListing makeListing(const fs::path& root, std::size_t count)
    {
        // The fixed seed repeats the same random sequence on each call, so runs with the same
        // count filter the same names and their times can be compared.
        std::mt19937 random(42);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const char* tops[] = {"Photos", "Work", "Music", "Downloads", "Projects", "Archive"};
        const char* mids[] = {"2021", "2022", "2023", "Reports", "Trip to Lisbon", "Albums", "misc", "Scans"};
        FolderListing listing(root);
        listing.addFolder(NativeView());
        // At least one folder has to exist for the files to refer to: 250 files give 2 folders, 50
        // files give 1 instead of 0.
        const std::size_t folderCount = std::max<std::size_t>(1, count / 100);
        // Starts at 1 because the empty folder path added above already takes number 0. The number
        // in "Batch" keeps the paths distinct when the random parents repeat.
        for (std::size_t i = 1; i < folderCount; ++i) {
            listing.addFolder((fs::path(tops[pick(6)]) / mids[pick(8)] / ("Batch " + std::to_string(i))).native());
        }
        char name[96];
        for (std::size_t i = 0; i < count; ++i) {
            // The default case takes the value 6, so each of the seven name shapes gets about a
            // seventh of the files. Numbers may repeat, so names are not unique.
            switch (pick(7)) {
            case 0:
                std::snprintf(name, sizeof name, "IMG_2023%02d%02d_%06d.jpg", 1 + pick(12), 1 + pick(28), pick(999999));
                break;
            case 1:
                std::snprintf(name, sizeof name, "Quarterly report %d (final).pdf", pick(5000));
                break;
            case 2:
                std::snprintf(name, sizeof name, "track %02d - The Long Afternoon.mp3", pick(30));
                break;
            case 3:
                std::snprintf(name, sizeof name, "backup-%d.tar.gz", pick(100000));
                break;
            case 4:
                std::snprintf(name, sizeof name, "notes_%d.txt", pick(100000));
                break;
            case 5:
                std::snprintf(name, sizeof name, "clip %d.MP4", pick(100000));
                break;
            default:
                std::snprintf(name, sizeof name, "Screenshot 2024-%02d-%02d at %02d.%02d.%02d.png", 1 + pick(12),
                              1 + pick(28), pick(24), pick(60), pick(60));
            }
            // Multiplying before dividing gives rising folder numbers in even blocks. With 100,000
            // files and 1,000 folders, file 250 lands in folder 2 and the last file in folder 999,
            // so the number stays in range.
            const auto folder = static_cast<std::uint32_t>(i * folderCount / count);
            listing.addFile(folder, name, pick(1 << 20));
        }
        return listing;
    }

private:
    std::size_t m_count;
};

std::size_t heapInUse()
{
#if defined(__GLIBC__)
    malloc_trim(0);
    const auto info = mallinfo2();
    // Large blocks that malloc gets from mmap are missing from uordblks, so hblkhd has to be added
    // to count big arrays.
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

double ms(const QElapsedTimer& timer)
{
    // Nanoseconds keep the fractions of a millisecond that elapsed() would drop, which matter for
    // fast keystrokes.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

/// Runs the event loop until `done` holds; returns the longest gap between two turns of it.
double spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longest = 0;
    while (!done()) {
        // The 5 ms limit is only checked between events. A single slow handler therefore runs to
        // its end and shows up in full as a stall. The call does not wait for events, so idle
        // turns stay short.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, ms(sinceTick));
        sinceTick.restart();
    }
    return longest;
}

void scanFromDisk(std::size_t count)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    QElapsedTimer timer;
    timer.start();
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path folder = root / ("folder " + std::to_string(i / 200)) / (i % 3 ? "sub" : "");
        // Two consecutive numbers are enough to create both levels, because at least one of them
        // is no multiple of 3 and creates "sub" with its parent. File 200 makes "folder 1/sub",
        // and file 201 then finds "folder 1" in place.
        if (i % 200 == 0 || i % 200 == 1) {
            fs::create_directories(folder);
        }
        std::ofstream(folder / ("file_" + std::to_string(i) + (i % 2 ? ".jpg" : ".txt"))) << i;
    }
    std::printf("disk: wrote %zu files in %.0f ms\n", count, ms(timer));

    ScreenlessHost host(false);
    HomePageState state(host);
    bool ended = false;
    // Connected before the scan starts, so the end signal cannot be missed.
    QObject::connect(&state, &HomePageState::scanFinished, [&] { ended = true; });
    timer.restart();
    state.scanFolder(dir.path());
    const double stall = spinUntil([&] { return ended; });
    std::printf("disk: scan of %d files (listing, sizes, sort, search text) %.0f ms; longest GUI stall %.1f ms\n",
                state.fileCount(), ms(timer), stall);
}

struct Keystrokes {
    double worst = 0;
    double total = 0;
    int count = 0;
    void add(double t)
    {
        worst = std::max(worst, t);
        total += t;
        ++count;
    }
};

void filterAtScale(std::size_t count)
{
    ScreenlessHost host(false);
    // Taken before the state and its engine exist, so the later difference covers everything they
    // allocate.
    const std::size_t heapBefore = heapInUse();
    auto state = std::make_unique<HomePageState>(host, std::make_shared<SyntheticEngine>(count));
    bool ended = false;
    QObject::connect(state.get(), &HomePageState::scanFinished, [&] { ended = true; });
    QElapsedTimer timer;
    timer.start();
    state->scanFolder(QStringLiteral("/synthetic"));
    const double stall = spinUntil([&] { return ended; });
    const double scanMs = ms(timer);
    // Read after the scan time is fixed, so trimming the heap does not count as scanning, and
    // before the first filter, so memory used by filtering stays out of the figure.
    const std::size_t heapAfter = heapInUse();

    // Times only the call itself. No event loop turns in between, so work put off to a later turn
    // would not be counted.
    auto keystroke = [&](const QString& text, Keystrokes& into) {
        timer.restart();
        state->setFilterQuery(text);
        into.add(ms(timer));
    };
    Keystrokes typing, erasing, misses, category;
    const QString word = QStringLiteral("report");
    for (int i = 1; i <= word.size(); ++i) {
        keystroke(word.left(i), typing);
    }
    // Has to be read while the whole word is still the filter; the loop below widens the list
    // again.
    const auto matches = state->visibleFiles().size();
    // Goes from five letters down to none, so the last step times the return to the full list.
    for (int i = static_cast<int>(word.size()) - 1; i >= 0; --i) {
        keystroke(word.left(i), erasing);
    }
    // Among the generated names "z" occurs only in the .tar.gz ones, "zq" and "zqx" in none, and
    // "." in every one.
    for (const char* text : {"z", "zq", "zqx", "."}) {
        keystroke(QString::fromLatin1(text), misses);
    }
    state->clearFilter();
    // The empty last value lifts the category filter, so the ticking below runs over every file.
    for (const std::optional<Category> pill :
         {std::optional(Category::images), std::optional(Category::documents), std::optional<Category>()}) {
        timer.restart();
        state->setCategoryFilter(pill);
        category.add(ms(timer));
    }
    timer.restart();
    state->selectNoneVisible();
    state->selectAllVisible();
    const double ticks = ms(timer) / 2;

    std::printf("%zu files: scan+publish %.0f ms (synthetic listing, no disk), longest GUI stall %.1f ms\n", count,
                scanMs, stall);
    std::printf("  typing \"report\" (%zu matches): worst keystroke %.2f ms, mean %.2f ms\n", matches, typing.worst,
                typing.total / typing.count);
    std::printf("  erasing it again (widening): worst %.2f ms, mean %.2f ms\n", erasing.worst,
                erasing.total / erasing.count);
    std::printf("  rare and everywhere queries (z, zq, zqx, .): worst %.2f ms\n", misses.worst);
    std::printf("  category pill: worst %.2f ms; All/None over every file: %.2f ms\n", category.worst, ticks);
#if defined(__GLIBC__)
    std::printf("  heap per listed file: %.0f bytes (store, ticks, visible list)\n",
                static_cast<double>(heapAfter - heapBefore) / static_cast<double>(count));
#else
    (void)heapAfter;
#endif
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // One malloc arena, so the heap figures include what worker threads allocate.
    mallopt(M_ARENA_MAX, 1);
#endif
    QCoreApplication app(argc, argv);
    // An argument of 0 skips the disk part; text that is no number makes stoul throw.
    const std::size_t onDisk = argc > 1 ? std::stoul(argv[1]) : 100000;
    if (onDisk > 0) {
        scanFromDisk(onDisk);
    }
    filterAtScale(100000);
    filterAtScale(1000000);
    return 0;
}
