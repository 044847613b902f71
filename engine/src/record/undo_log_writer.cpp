#include "record/undo_log_writer.h"

#include "platform/file_ops.h"

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

// Entries wait in memory until this much has gathered: few writes, little memory.
constexpr std::size_t spillSize = std::size_t(1) << 20;

} // namespace

struct UndoLogWriter::File {
    fileops::LockedAppendFile file;
};

UndoLogWriter::UndoLogWriter(fs::path logPath, std::string head)
    : m_logPath(std::move(logPath))
    , m_buffer(std::move(head))
    , m_file(std::make_unique<File>())
{
    // Room for what gathers before a spill, so the entries are not copied again as it grows (the
    // pages a small run does not fill are never touched).
    m_buffer.reserve(spillSize + m_buffer.size() + 4096);
}

UndoLogWriter::~UndoLogWriter()
{
    // A prepared log stays for its journal, which is marked finished and may put it in place.
    if (m_fileMade && !m_prepared) {
        m_file->file.close();
        fileops::removeFile(unfinishedPathOf(m_logPath));
    }
}

fs::path UndoLogWriter::unfinishedPathOf(const fs::path& logPath)
{
    fs::path unfinished = logPath;
    unfinished += ".part";
    return unfinished;
}

bool UndoLogWriter::isUnfinishedLog(const fs::path& path)
{
    const fs::path name = path.filename();
    return name.extension() == ".part" && name.stem().extension() == ".json" &&
           name.native().starts_with(fs::path("undo_").native());
}

void UndoLogWriter::add(std::string_view entry)
{
    if (m_error) {
        ++m_entries; // the log cannot be completed: the journal stands in for it
        return;
    }
    if (m_entries++ > 0) {
        m_buffer += ',';
    }
    m_buffer += entry;
    if (m_buffer.size() >= spillSize) {
        m_error = spill();
    }
}

std::error_code UndoLogWriter::spill()
{
    if (!m_fileMade) {
        if (auto ec = m_file->file.create(unfinishedPathOf(m_logPath))) {
            return ec;
        }
        m_fileMade = true;
    }
    const std::error_code ec = m_file->file.append(m_buffer);
    m_buffer.clear();
    return ec;
}

std::error_code UndoLogWriter::prepare(std::string_view tail)
{
    m_buffer += tail;
    std::error_code ec = m_error ? m_error : spill();
    if (!ec) {
        ec = m_file->file.sync();
    }
    m_file->file.close();
    m_prepared = !ec;
    return ec;
}

std::error_code UndoLogWriter::commit()
{
    const std::error_code ec = fileops::renameReplace(unfinishedPathOf(m_logPath), m_logPath);
    return ec;
}

} // namespace quillmere::detail
