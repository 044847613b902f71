#include "undo/undo_progress.h"

#include "platform/file_ops.h"
#include "record/flat_json_object.h"
#include "record/undo_log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

// An undo may lose at most this much of its record's end to a power cut; an entry whose line is
// lost is recognised from the disk (its file is back at "src") when the log records its identity.
constexpr auto syncInterval = std::chrono::seconds(1);

// The record's first line: the log it belongs to, as it is now. A log rewritten since (by an undo
// that settled it) has other entries, which the record must not be read against.
std::string headFor(const fs::path& log)
{
    const auto stamp = fileops::stampOf(log);
    return "{\"log\":{\"size\":" + std::to_string(stamp ? stamp->size : -1) +
           ",\"mtime\":" + std::to_string(stamp ? stamp->mtime : -1) + "}}\n";
}

constexpr std::string_view begunStart = "{\"entry\":";
constexpr std::string_view restoredStart = "{\"restored\":";

// `start`, the entry's index and the line's end: the lines written for most entries.
void appendIndexLine(std::string& out, std::string_view start, std::size_t index)
{
    char digits[24];
    char* end = std::to_chars(std::begin(digits), std::end(digits), index).ptr;
    out += start;
    out.append(std::begin(digits), end);
    out += "}\n";
}

std::string begunLine(std::size_t index)
{
    std::string line;
    appendIndexLine(line, begunStart, index);
    return line;
}

std::string restoredLine(std::size_t index)
{
    std::string line;
    appendIndexLine(line, restoredStart, index);
    return line;
}

// The index of a line `start` N `}` as appendIndexLine writes it; nothing for any other line.
std::optional<std::size_t> indexLine(std::string_view line, std::string_view start)
{
    if (line.size() < start.size() + 2 || !line.starts_with(start) || line.back() != '}') {
        return std::nullopt;
    }
    const std::string_view digits = line.substr(start.size(), line.size() - start.size() - 1);
    std::size_t index = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (ec != std::errc() || end != digits.data() + digits.size() || (digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    return index;
}

void sortOnce(std::vector<std::size_t>& indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.shrink_to_fit();
}

} // namespace

struct UndoProgress::File {
    fileops::LockedAppendFile file;
    std::string pending; ///< lines not written yet
    std::chrono::steady_clock::time_point lastSync = std::chrono::steady_clock::now();
};

fs::path UndoProgress::pathOf(const fs::path& log)
{
    fs::path record = log;
    record += ".undoing";
    return record;
}

bool UndoProgress::isProgressRecord(const fs::path& path)
{
    return path.extension() == fs::path(".undoing");
}

std::error_code UndoProgress::open(const fs::path& log, std::unique_ptr<UndoProgress>& progress)
{
    std::unique_ptr<UndoProgress> made(new UndoProgress);
    made->m_path = pathOf(log);
    made->m_file = std::make_unique<File>();
    const std::string head = headFor(log);
    // The new record carries over what the old one knew, so a second kill loses none of it: as it
    // stands when all its whole lines are plain indexes, as most are, else written anew.
    std::string carried;
    if (fileops::linkKindOf(made->m_path) != fileops::EntryKind::none) {
        if (fileops::isLockedForAppend(made->m_path)) {
            return std::make_error_code(std::errc::device_or_resource_busy);
        }
        std::string text;
        if (!fileops::readFile(made->m_path, text) && text.starts_with(head)) {
            bool allIndexes = true;
            std::size_t wholeLinesEnd = head.size();
            // Whole lines only: a line cut short by a kill was never acted on.
            for (std::size_t start = head.size(), end; (end = text.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                wholeLinesEnd = end + 1;
                const std::string_view line = std::string_view(text).substr(start, end - start);
                // Most lines are {"entry":N} or {"restored":N}, read as the text they are; a line
                // with a temporary copy's path goes through the full parser.
                if (const auto begun = indexLine(line, begunStart)) {
                    made->m_begunBefore.push_back(*begun);
                    continue;
                }
                if (const auto restored = indexLine(line, restoredStart)) {
                    made->m_restoredBefore.push_back(*restored);
                    continue;
                }
                allIndexes = false;
                std::size_t length = 0;
                if (FlatJsonObject flat; flat.read(line, length) && length == line.size() && !flat.text("part")) {
                    if (const auto index = flat.unsignedInteger("entry")) {
                        made->m_begunBefore.push_back(*index);
                    } else if (const auto restored = flat.unsignedInteger("restored")) {
                        made->m_restoredBefore.push_back(*restored);
                    }
                    continue;
                }
                const auto parsed = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
                if (!parsed.is_object() || !parsed.contains("entry") || !parsed["entry"].is_number_unsigned()) {
                    continue;
                }
                made->m_begunBefore.push_back(parsed["entry"].get<std::size_t>());
                if (auto part = decodeLogPath(parsed, "part")) {
                    made->m_leftoverParts.push_back(std::move(*part));
                }
            }
            sortOnce(made->m_begunBefore);
            sortOnce(made->m_restoredBefore);
            if (allIndexes) {
                text.resize(wholeLinesEnd);
                carried = std::move(text);
            }
        }
        if (auto ec = fileops::removeFile(made->m_path)) {
            return ec;
        }
    }
    if (carried.empty()) {
        carried = head;
        for (const std::size_t index : made->m_begunBefore) {
            appendIndexLine(carried, begunStart, index);
        }
        for (const std::size_t index : made->m_restoredBefore) {
            appendIndexLine(carried, restoredStart, index);
        }
    }
    if (auto ec = made->m_file->file.create(made->m_path, fileops::AppendStyle::manySmall)) {
        return ec == std::errc::file_exists ? std::make_error_code(std::errc::device_or_resource_busy) : ec;
    }
    if (auto ec = made->m_file->file.append(carried)) {
        return ec;
    }
    made->m_file->file.sync();
    progress = std::move(made);
    return {};
}

UndoProgress::~UndoProgress() = default;

std::error_code UndoProgress::begin(std::size_t index)
{
    return note(begunLine(index));
}

std::error_code UndoProgress::restored(std::size_t index)
{
    return note(restoredLine(index));
}

std::error_code UndoProgress::note(std::string line)
{
    // Written at once, so a killed undo leaves it behind; flushed to the disk once a second, as an
    // entry whose line a power cut takes is mostly recognised from the disk by its file's identity.
    m_file->pending += line;
    if (std::chrono::steady_clock::now() - m_file->lastSync >= syncInterval) {
        return flush();
    }
    const std::error_code ec = m_file->file.append(m_file->pending);
    m_file->pending.clear();
    return ec;
}

std::error_code UndoProgress::flush()
{
    std::error_code ec = m_file->file.append(m_file->pending);
    m_file->pending.clear();
    if (!ec) {
        ec = m_file->file.sync();
    }
    m_file->lastSync = std::chrono::steady_clock::now();
    return ec;
}

std::error_code UndoProgress::beginCopy(std::size_t index, const fs::path& part)
{
    std::string line = begunLine(index);
    line.resize(line.size() - 2);                         // the closing brace and line break
    const std::string partLine = encodeJournalPart(part); // {"part":"…"}\n
    line += "," + partLine.substr(1);
    m_file->pending += line;
    return flush();
}

void UndoProgress::finish()
{
    m_file->file.close();
    fileops::removeFile(m_path);
}

} // namespace quillmere::detail
