#include "output.h"

#include "quillmere/categories.h"
#include "quillmere/paths.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace quillmere::cli {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kReset = "\x1b[0m";

std::string_view colourOf(LogType type) {
    switch (type) {
    case LogType::success: return "\x1b[32m";
    case LogType::error: return "\x1b[31m";
    case LogType::warning: return "\x1b[33m";
    case LogType::info: break;
    }
    return {};
}

Json logsJson(const std::vector<LogEntry>& logs) {
    Json list = Json::array();
    for (const auto& entry : logs) {
        list.push_back({{"type", std::string(logTypeName(entry.type()))}, {"message", entry.message()}});
    }
    return list;
}

std::string dump(const Json& json) {
    // Texts are UTF-8 already; `replace` is the second guard should one slip through.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

/// Rounds to `decimals` places, an exact tie rounding up, and prints with exactly that many.
std::string fixed(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::floor(value * scale + 0.5) / scale;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    return buffer;
}

std::string padLeft(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

} // namespace

bool colourWanted(bool isTerminal, const char* noColorValue) {
    return isTerminal && (noColorValue == nullptr || *noColorValue == '\0');
}

bool stdoutWantsColour() { return colourWanted(::isatty(STDOUT_FILENO) == 1, std::getenv("NO_COLOR")); }

std::string formatLogLine(const LogEntry& entry, bool colour) {
    const std::string_view code = colour ? colourOf(entry.type()) : std::string_view{};
    std::string line;
    line.reserve(entry.message().size() + 12);
    line += code;
    line += entry.message();
    if (!code.empty()) line += kReset;
    line += '\n';
    return line;
}

std::string flattenSummary(const FlattenResult& result, bool dryRun) {
    if (dryRun) return "Dry Run Preview: " + std::to_string(result.processed()) + " file(s) simulated";
    return std::to_string(result.processed()) + " file(s) processed, " + std::to_string(result.skipped()) +
           " skipped, " + std::to_string(result.errors()) + " error(s)";
}

std::string undoSummary(const UndoResult& result) {
    return std::to_string(result.restored()) + " file(s) restored, " + std::to_string(result.errors()) +
           " error(s)";
}

std::string flattenJson(const FlattenResult& result) {
    Json json = Json::object();
    json["processed"] = result.processed();
    json["skipped"] = result.skipped();
    json["errors"] = result.errors();
    json["undoLogPath"] = result.undoLogPath() ? Json(displayText(*result.undoLogPath())) : Json(nullptr);
    json["logs"] = logsJson(result.logs());
    return dump(json);
}

std::string undoJson(const UndoResult& result) {
    Json json = Json::object();
    json["restored"] = result.restored();
    json["errors"] = result.errors();
    json["logs"] = logsJson(result.logs());
    return dump(json);
}

std::string scanJson(const FolderListing& listing) {
    Json list = Json::array();
    for (const auto& file : listing.files()) {
        Json item = Json::object();
        item["path"] = displayText(listing.pathOf(file));
        item["name"] = displayText(std::filesystem::path(file.name));
        item["relativeDir"] = displayText(listing.relativeDirOf(file));
        item["size"] = file.size;
        item["category"] = std::string(categoryNames.at(file.category));
        list.push_back(std::move(item));
    }
    return dump(list);
}

std::string scanText(const FolderListing& listing) {
    constexpr std::size_t sizeWidth = 10;    // "1023.9 MB", "12345.67 GB"
    constexpr std::size_t categoryWidth = 9; // "Documents"
    std::string text;
    std::int64_t total = 0;
    for (const auto& file : listing.files()) {
        total += file.size;
        const auto category = categoryNames.at(file.category);
        text += padLeft(formatBytes(file.size), sizeWidth);
        text += "  ";
        text += padRight(std::string(category), categoryWidth);
        text += "  ";
        text += displayText(listing.relativeDirOf(file) / std::filesystem::path(file.name));
        text += '\n';
    }
    text += std::to_string(listing.files().size()) + " file(s), " + formatBytes(total) + "\n";
    return text;
}

std::string formatBytes(std::int64_t bytes) {
    constexpr std::int64_t kib = 1024;
    constexpr std::int64_t mib = kib * 1024;
    constexpr std::int64_t gib = mib * 1024;
    const auto value = static_cast<double>(bytes);
    if (bytes < kib) return std::to_string(bytes) + " B";
    if (bytes < mib) return fixed(value / static_cast<double>(kib), 1) + " KB";
    if (bytes < gib) return fixed(value / static_cast<double>(mib), 1) + " MB";
    return fixed(value / static_cast<double>(gib), 2) + " GB";
}

void reportFailure(std::string_view message) {
    std::cout.flush();
    std::cerr << "quillmere-cli: " << sanitizeUtf8(message) << '\n';
}

} // namespace quillmere::cli
