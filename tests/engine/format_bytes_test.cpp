// The size text of the file list and the CLI's scan: unit boundaries, ties, and a locale that
// writes decimals with a comma.

#include "quillmere/format_bytes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

using quillmere::formatBytes;

TEST(FormatBytes, UnitsBoundariesAndTiesWithAPointWhateverTheLocale)
{
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1280, "1.3 KB"}, // a tie rounds up
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.00 GB"},
        {1207959552, "1.13 GB"},
        {1073741824LL * 5 / 4 + 5, "1.25 GB"},
        {2199023255552, "2048.00 GB"}, // terabytes stay in GB
    };
    // A window sets the C locale from the environment; a German one writes "1,5".
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(formatBytes(bytes), text) << bytes << (german ? " under de_DE" : "");
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}
