/*
 * Builds the texts the commands print, for people and as JSON. The functions that take a sink
 * append to one local string, hand it on whenever it is large enough and send what remains at the
 * end, so the pieces in order form the whole output. Text for people goes through printableText,
 * strings in JSON through appendJsonString. A piece cannot be changed once handed on, so fields
 * are written in their final order.
 */
#include "output.h"

#include "log_lines_json.h"

#include "printable_text.h"
#include "standard_output.h"
#include "terminal.h"

#include "quillmere/categories.h"
#include "quillmere/format_bytes.h"
#include "quillmere/paths.h"

#include <quillmere/json_text.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace quillmere::cli {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view resetStyle = "\x1b[0m";

// An empty view means no colour; formatLogLine tests for that to leave the reset out as well.
std::string_view colourOf(LogType type)
{
    switch (type) {
    case LogType::success:
        return "\x1b[32m";
    case LogType::error:
        return "\x1b[31m";
    case LogType::warning:
        return "\x1b[33m";
    case LogType::info:
        break;
    }
    return {};
}

// Width is counted in bytes. "1023.9 MB" has 9, so a width of 10 puts one blank before it; a text
// already wide enough comes back uncut.
std::string padLeft(std::string text, std::size_t width)
{
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

std::string padRight(std::string text, std::size_t width)
{
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

} // namespace

// Callers flush between records, so a piece can exceed the limit by the length of the last record.
// The sink sees a view of `chunk`, which is cleared right afterwards, so it must use or copy the
// text before it returns.
void flushWhenFull(std::string& chunk, const TextSink& sink)
{
    constexpr std::size_t pieceSize = 64 * 1024;
    if (chunk.size() >= pieceSize) {
        sink(chunk);
        chunk.clear();
    }
}

bool colourWanted(bool isTerminal, const char* noColorValue)
{
    // The null test comes first because getenv gives null for an unset variable, which must not be
    // dereferenced.
    return isTerminal && (noColorValue == nullptr || *noColorValue == '\0');
}

bool stdoutWantsColour()
{
    return colourWanted(stdoutShowsColour(), std::getenv("NO_COLOR"));
}

std::string formatLogLine(const LogLine& entry, bool colour)
{
    const std::string_view code = colour ? colourOf(entry.type()) : std::string_view{};
    std::string line;
    // Colour code (5 bytes), reset (4) and line break (1) fit in the 12 extra bytes; escapes in
    // the message may still make the string grow.
    line.reserve(entry.message().size() + 12);
    line += code;
    // Only the message is escaped. The colour code is added outside the call, as its ESC would
    // otherwise be printed as text.
    line += printableText(entry.message());
    if (!code.empty()) {
        line += resetStyle;
    }
    line += '\n';
    return line;
}

void writeFlattenJson(const FlattenResult& result, const TextSink& sink)
{
    std::string out = "{\"processed\":" + std::to_string(result.processed()) +
                      ",\"skipped\":" + std::to_string(result.skipped()) +
                      ",\"errors\":" + std::to_string(result.errors()) + ",\"undoLogPath\":";
    if (result.undoLogPath()) {
        appendJsonString(out, displayText(*result.undoLogPath()));
    } else {
        out += "null";
    }
    out += ",\"logs\":";
    // The list may pass full pieces to the sink and empty `out` on the way; the fields below are
    // appended to whatever is left in it.
    writeLogsJson(out, result.logs(), sink);
    const RunDetails& details = result.details();
    out += ",\"total\":" + std::to_string(details.total) + ",\"renamed\":" + std::to_string(details.renamed) +
           ",\"replaced\":" + std::to_string(details.replaced) +
           ",\"alreadyInPlace\":" + std::to_string(details.alreadyInPlace) +
           ",\"foldersRemoved\":" + std::to_string(details.foldersRemoved) +
           ",\"identical\":" + std::to_string(details.identical) +
           ",\"sourceDeleted\":" + (details.sourceDeleted ? "true" : "false") + ",\"sourceInTrash\":";
    // An empty path stands for "none" and becomes null, not an empty string.
    if (details.sourceInTrash.empty()) {
        out += "null";
    } else {
        appendJsonString(out, displayText(details.sourceInTrash));
    }
    // The std::string is needed: a literal and the chosen "true" or "false" are both plain
    // pointers, which cannot be added.
    out += std::string(",\"cancelled\":") + (details.cancelled ? "true" : "false") + "}\n";
    sink(out);
}

void writeUndoJson(const UndoResult& result, const TextSink& sink)
{
    std::string out = "{\"restored\":" + std::to_string(result.restored()) +
                      ",\"errors\":" + std::to_string(result.errors()) + ",\"logs\":";
    writeLogsJson(out, result.logs(), sink);
    out += "}\n";
    sink(out);
}

namespace {

const char* stateName(RunSummary::State state)
{
    switch (state) {
    case RunSummary::State::finished:
        return "finished";
    case RunSummary::State::interrupted:
        return "interrupted";
    case RunSummary::State::partlyUndone:
        return "partly undone";
    case RunSummary::State::running:
        return "running";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new state is not handled.
    return "finished";
}

// "2026-12-17 22:56:13" in local time.
std::string localTime(std::int64_t milliseconds)
{
    // Whole seconds only: 1999 ms becomes 1. Below, the two systems' functions take their
    // arguments in opposite order, and both fill `local` instead of a shared static buffer.
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &seconds);
#else
    ::localtime_r(&seconds, &local);
#endif
    // A date with a four-digit year takes 19 characters and the terminating NUL, well within 32.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

std::string historyLine(const RunSummary& run)
{
    // With 12 placed, a total of 40 and 5 left, the counts read "12 of 40 placed, 5 to undo"; with
    // a total of 0 the "of 40" is left out.
    std::string line = localTime(run.startedAt) + "  " + stateName(run.state) + (run.kept ? " (kept)" : "") + "  " +
                       std::string(modeName(run.mode));
    if (run.byCategory) {
        line += " by category";
    }
    line += "  " + std::to_string(run.placed) + (run.total > 0 ? " of " + std::to_string(run.total) : std::string()) +
            " placed, " + std::to_string(run.leftToUndo) + " to undo  ";
    line += printableText(displayText(run.source));
    // A run whose destination equals its source shows the path once, without an arrow.
    if (run.destination != run.source) {
        line += " -> " + printableText(displayText(run.destination));
    }
    return line;
}

void writeHistoryJson(const std::vector<RunSummary>& runs, const TextSink& sink)
{
    std::string chunk = "[";
    // Empty before the first object and a comma from then on, so there is no trailing comma and no
    // runs give "[]".
    const char* separator = "";
    for (const RunSummary& run : runs) {
        chunk += separator;
        separator = ",";
        chunk += "{\"log\":";
        appendJsonString(chunk, utf8FromPath(run.logPath));
        chunk += ",\"startedAt\":" + std::to_string(run.startedAt) + ",\"state\":";
        appendJsonString(chunk, stateName(run.state));
        chunk += ",\"mode\":";
        appendJsonString(chunk, modeName(run.mode));
        chunk += ",\"source\":";
        appendJsonString(chunk, utf8FromPath(run.source));
        chunk += ",\"destination\":";
        appendJsonString(chunk, utf8FromPath(run.destination));
        chunk += std::string(",\"byCategory\":") + (run.byCategory ? "true" : "false");
        chunk += ",\"placed\":" + std::to_string(run.placed) + ",\"leftToUndo\":" + std::to_string(run.leftToUndo) +
                 ",\"total\":" + std::to_string(run.total) + ",\"kept\":" + (run.kept ? "true" : "false") + "}";
        // The separator lives outside `chunk`, so emptying the chunk here does not lose the comma
        // before the next object.
        flushWhenFull(chunk, sink);
    }
    chunk += "]\n";
    sink(chunk);
}

void writeScanJson(const FolderListing& listing, const TextSink& sink)
{
    std::string chunk = "[";
    const char* separator = "";
    for (const auto& file : listing.files()) {
        chunk += separator;
        separator = ",";
        chunk += "{\"path\":";
        appendJsonString(chunk, displayText(listing.pathOf(file)));
        chunk += ",\"name\":";
        appendJsonString(chunk, displayText(std::filesystem::path(listing.nameOf(file))));
        chunk += ",\"relativeDir\":";
        appendJsonString(chunk, displayText(std::filesystem::path(listing.relativeDirOf(file))));
        chunk += ",\"size\":";
        chunk += std::to_string(file.size);
        chunk += ",\"category\":";
        appendJsonString(chunk, categoryName(file.category));
        chunk += '}';
        flushWhenFull(chunk, sink);
    }
    chunk += "]\n";
    sink(chunk);
}

// Sums the sizes while the lines go out, so one pass over the listing is enough and the total can
// only come last. An empty listing still gets its "0 file(s)" line.
void writeScanText(const FolderListing& listing, const TextSink& sink)
{
    constexpr std::size_t sizeWidth = 10;    // "1023.9 MB", "12345.67 GB"
    constexpr std::size_t categoryWidth = 9; // "Documents"
    std::string chunk;
    std::int64_t total = 0;
    for (const auto& file : listing.files()) {
        total += file.size;
        const auto category = categoryName(file.category);
        chunk += padLeft(formatBytes(file.size), sizeWidth);
        chunk += "  ";
        chunk += padRight(std::string(category), categoryWidth);
        chunk += "  ";
        // The path has no fixed width, so it stands last, where it cannot disturb the columns. A
        // file with an empty relative directory shows just its name.
        chunk += printableText(displayText(std::filesystem::path(listing.relativeDirOf(file)) / listing.nameOf(file)));
        chunk += '\n';
        flushWhenFull(chunk, sink);
    }
    chunk += std::to_string(listing.files().size()) + " file(s), " + formatBytes(total) + "\n";
    sink(chunk);
}

void reportFailure(std::string_view message)
{
    // Escaping keeps a message that contains line breaks on one line; the only real break is the
    // one added here.
    writeStandardError("quillmere-cli: " + printableText(message) + '\n');
}

} // namespace quillmere::cli
