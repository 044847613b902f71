#include "undo/undo_progress.h"

#include "platform/file_ops.h"
#include "record/flat_json_object.h"
#include "record/log_layout_text.h"
#include "record/undo_log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

// An undo may lose at most this much of its record's end to a power cut; an entry whose line is
// lost is recognised from the disk (its file is back at "src") when the log records its identity.
constexpr auto syncInterval = std::chrono::seconds(1);

// The record's first line: the log it belongs to, as it is now. A log rewritten since (by an undo
// that settled it) has other entries, which the record must not be read against.
std::string headFor(const std::optional<fileops::Stamp>& stamp)
{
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

// Every entry of a log takes more than this many bytes of it, so a log has fewer entries than its
// size over this: an index beyond is no entry's, whatever a damaged record says.
constexpr std::int64_t leastEntryBytes = 16;

} // namespace

void UndoProgress::IndexSet::add(std::size_t index, std::size_t limit)
{
    if (index >= limit) {
        return;
    }
    if (index >= m_bits.size()) {
        m_bits.resize(index + 1); // an undo goes last entry first: mostly once, at the first line
    }
    m_bits[index] = true;
}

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

std::unique_ptr<UndoProgress> UndoProgress::read(const fs::path& log)
{
    std::unique_ptr<UndoProgress> made(new UndoProgress);
    made->m_path = pathOf(log);
    const auto stamp = fileops::stampOf(log);
    made->m_head = headFor(stamp);
    made->m_indexLimit = stamp ? static_cast<std::size_t>(stamp->size / leastEntryBytes) : 0;
    if (fileops::linkKindOf(made->m_path) == fileops::EntryKind::none) {
        return made;
    }
    if (fileops::isLockedForAppend(made->m_path)) {
        made->m_busy = true;
        return made;
    }
    std::string text;
    if (!fileops::readFile(made->m_path, text) && text.starts_with(made->m_head)) {
        made->readEarlier(std::move(text));
    }
    return made;
}

// The record an earlier undo of the log as it is now left: its whole lines, as a line cut short
// by a kill was never acted on.
void UndoProgress::readEarlier(std::string text)
{
    bool allIndexes = true;
    std::size_t wholeLinesEnd = m_head.size();
    std::size_t indexesFrom = m_head.size();
    for (std::size_t start = m_head.size(), end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        wholeLinesEnd = end + 1;
        const std::string_view line = std::string_view(text).substr(start, end - start);
        // Most lines are {"entry":N} or {"restored":N}, read as the text they are; a line with a
        // temporary copy's path goes through the full parser.
        if (const auto begun = indexLine(line, begunStart)) {
            m_begunBefore.add(*begun, m_indexLimit);
            continue;
        }
        if (const auto restored = indexLine(line, restoredStart)) {
            m_restoredBefore.add(*restored, m_indexLimit);
            continue;
        }
        if (isLayoutLine(line)) {
            // The layout comes right after the head; the new record gets one of its own.
            if (start == m_head.size()) {
                m_checkedLayout = readLayoutLine(line);
                indexesFrom = end + 1;
            } else {
                allIndexes = false;
            }
            continue;
        }
        allIndexes = false;
        std::size_t length = 0;
        if (FlatJsonObject flat; flat.read(line, length) && length == line.size() && !flat.text("part")) {
            if (const auto index = flat.unsignedInteger("entry")) {
                m_begunBefore.add(*index, m_indexLimit);
            } else if (const auto restored = flat.unsignedInteger("restored")) {
                m_restoredBefore.add(*restored, m_indexLimit);
            }
            continue;
        }
        const auto parsed = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!parsed.is_object() || !parsed.contains("entry") || !parsed["entry"].is_number_unsigned()) {
            continue;
        }
        m_begunBefore.add(parsed["entry"].get<std::size_t>(), m_indexLimit);
        if (auto part = decodeLogPath(parsed, "part")) {
            m_leftoverParts.push_back(std::move(*part));
        }
    }
    // The new record carries over what the old one knew, so a second kill loses none of it: as it
    // stands when all its whole lines are plain indexes, as most are, else written anew.
    if (allIndexes && wholeLinesEnd > indexesFrom) {
        text.resize(wholeLinesEnd);
        m_carried = std::move(text);
        m_carriedFrom = indexesFrom;
    }
}

std::error_code UndoProgress::start(const LogLayout* layout)
{
    // Looked at again: another undo may have begun since read().
    if (m_busy || fileops::isLockedForAppend(m_path)) {
        return std::make_error_code(std::errc::device_or_resource_busy);
    }
    if (fileops::linkKindOf(m_path) != fileops::EntryKind::none) {
        if (auto ec = fileops::removeFile(m_path)) {
            return ec;
        }
    }
    m_file = std::make_unique<File>();
    if (auto ec = m_file->file.create(m_path, fileops::AppendStyle::manySmall)) {
        return ec == std::errc::file_exists ? std::make_error_code(std::errc::device_or_resource_busy) : ec;
    }
    const auto append = [this](std::string_view text) { return m_file->file.append(text); };
    if (auto ec = append(m_head)) {
        return ec;
    }
    if (layout) {
        if (auto ec = writeLayoutLine(*layout, append)) {
            return ec;
        }
    }
    std::string lines = std::exchange(m_carried, {});
    if (!lines.empty()) {
        if (auto ec = append(std::string_view(lines).substr(m_carriedFrom))) {
            return ec;
        }
    } else {
        m_begunBefore.forEach([&](std::size_t index) { appendIndexLine(lines, begunStart, index); });
        m_restoredBefore.forEach([&](std::size_t index) { appendIndexLine(lines, restoredStart, index); });
        if (auto ec = append(lines)) {
            return ec;
        }
    }
    m_file->file.sync();
    return {};
}

std::error_code UndoProgress::open(const fs::path& log, std::unique_ptr<UndoProgress>& progress)
{
    std::unique_ptr<UndoProgress> made = read(log);
    if (auto ec = made->start(nullptr)) {
        return ec;
    }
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
