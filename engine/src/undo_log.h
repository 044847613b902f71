#pragma once
// The undo log file: one compact JSON object {"mode","root","dest","entries":[{"src","dest","mode"}]}.
// Paths are written as UTF-8 text; a path whose bytes are not valid UTF-8 also gets a member
// "<key>Raw" with its exact bytes in hex, so undo can restore the very same name. An entry whose
// file replaced another records where that one went in the trash ("replacedInTrash"). Members
// beyond the first ones always come after them, so readers of the older form still read it.

#include "quillmere/records.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::detail {

/// One file moved or copied by a run.
struct UndoEntry {
    std::filesystem::path::string_type src;
    std::filesystem::path::string_type dest;
    std::filesystem::path::string_type replacedInTrash; ///< empty when the file replaced nothing
};

/// The log's text for a run.
std::string encodeUndoLog(FlattenMode mode, const std::filesystem::path& root,
                          const std::filesystem::path& dest, const std::vector<UndoEntry>& entries);

/// The path stored under `key` of a log object (its raw bytes when recorded), or nothing when
/// the member is missing or not text.
std::optional<std::filesystem::path> decodeLogPath(const nlohmann::json& object, const std::string& key);

} // namespace quillmere::detail
