// The yardstick for the flatten benchmark: moves every file below a folder up into that folder
// with only the unavoidable work per file (one lstat of the target, one rename, and numbering on
// clashes that resumes per name). No undo log, no progress, no sweep.

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: flatten_baseline FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file() && it->path().parent_path() != root) {
            files.push_back(it->path());
        }
    }
    std::unordered_map<std::string, unsigned> nextNumber;
    struct stat info;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        fs::path target = root / name;
        if (::lstat(target.c_str(), &info) == 0) {
            const auto dot = name.rfind('.');
            const std::string base = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
            const std::string ext = (dot == std::string::npos || dot == 0) ? "" : name.substr(dot);
            unsigned& n = nextNumber[name];
            do {
                target = root / (base + " (" + std::to_string(++n) + ")" + ext);
            } while (::lstat(target.c_str(), &info) == 0);
        }
        if (std::rename(file.c_str(), target.c_str()) != 0) {
            std::perror(file.c_str());
        }
    }
    return 0;
}
