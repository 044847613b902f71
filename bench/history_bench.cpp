// The history of runs at scale: FlattenService::listRuns() over many logs, as the history view and
// `quillmere-cli history` call it. Writes the logs into a private undo-log folder, then times
// repeated listings and prints the median.
//
//   history_bench [LOGS [ENTRIES]]   (default 1000 logs of 100 entries)

#include "quillmere/flatten_service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const int logs = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 100;
    char pattern[] = "/tmp/quillmere-history-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work(pattern);
    ::setenv("LOCALAPPDATA", work.c_str(), 1);
    const fs::path folder = quillmere::FlattenService::undoLogDir();
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);

    // Logs as a run of this version writes them: entries, folders, and the "run" member last.
    for (int log = 0; log < logs; ++log) {
        const std::string root = "/home/user/Photos/" + std::to_string(log);
        std::string text = "{\"mode\":\"move\",\"root\":\"" + root + "\",\"dest\":\"" + root + "\",\"entries\":[";
        for (int entry = 0; entry < entries; ++entry) {
            text += std::string(entry ? "," : "") + "{\"src\":\"" + root + "/2019-12-" + std::to_string(entry % 28) +
                    "/IMG_" + std::to_string(entry) + ".JPG\",\"dest\":\"" + root + "/IMG_" + std::to_string(entry) +
                    ".JPG\",\"mode\":\"move\",\"dev\":2049,\"ino\":" + std::to_string(100000 + entry) + "}";
        }
        text += "],\"folders\":[],\"run\":{\"byCategory\":false,\"placed\":" + std::to_string(entries) + "}}";
        const fs::path path = folder / ("undo_" + std::to_string(1700000000000LL + log) + ".json");
        std::ofstream(path, std::ios::binary) << text;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }

    std::vector<double> times;
    std::size_t listed = 0;
    for (int round = 0; round < 7; ++round) {
        const auto start = std::chrono::steady_clock::now();
        listed = quillmere::FlattenService::listRuns().size();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("listRuns: %zu runs of %d entries, median %.1f ms (fastest %.1f, slowest %.1f)\n", listed, entries,
                times[times.size() / 2], times.front(), times.back());
    fs::remove_all(work);
    return listed == static_cast<std::size_t>(logs) ? 0 : 1;
}
