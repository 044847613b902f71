#pragma once
// A file's size as the file list and `quillmere-cli scan` show it: "512 B", "1.3 KB", "4.0 MB",
// "1.25 GB".

#include <cstdint>
#include <string>

namespace quillmere {

/// Bytes below 1024 as an integer with " B"; then KB and MB with one decimal and GB with two.
/// The unit is chosen before rounding (1048575 → "1024.0 KB"); ties round up; the decimal point is
/// "." whatever the locale.
std::string formatBytes(std::int64_t bytes);

} // namespace quillmere
