#include "log_lines_json.h"

#include "quillmere/json_text.h"
#include "quillmere/paths.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace quillmere::cli {
namespace {

using namespace std::string_view_literals;
using PathView = LinePathParts::View;

// A path's text as a JSON string of what displayText shows, without making a path of it on POSIX.
void appendPathJson(std::string& out, const std::filesystem::path::string_type& native)
{
#ifdef _WIN32
    appendJsonString(out, displayText(std::filesystem::path(native)));
#else
    appendJsonString(out, native); // bytes that are not UTF-8 become U+FFFD, as displayText shows them
#endif
}

#ifndef _WIN32
// Whether a folder's text goes in as it is, worked out once for each: the lines of a run share a
// few folders.
class PlainFolder {
public:
    bool isPlain(PathView folder)
    {
        if (folder.data() != m_folder.data() || folder.size() != m_folder.size()) {
            m_folder = folder;
            m_plain = isPlainJsonText(folder);
        }
        return m_plain;
    }

private:
    PathView m_folder;
    bool m_plain = false;
};

// Writes into room made for a whole line at once: a line is a dozen pieces, and appending each on
// its own costs more than their bytes do.
class LineWriter {
public:
    explicit LineWriter(char* at) : m_at(at) {}
    void put(std::string_view text) { m_at = std::copy(text.begin(), text.end(), m_at); }
    void put(char c) { *m_at++ = c; }
    // A place's folder, the separator they are joined with and the part, between quotes.
    void putPlace(PathView folder, PathView part)
    {
        put('"');
        put(folder);
        if (!folder.empty() && folder.back() != '/') {
            put('/');
        }
        put(part);
        put('"');
    }
    char* end() const { return m_at; }

private:
    char* m_at;
};

// The folders of the sources and of the targets, each known plain or not.
struct PlainFolders {
    PlainFolder source;
    PlainFolder target;
};

// A line that is plain text throughout, as most are, in room made for it at once; false, with
// nothing written, for any other.
bool appendPlainLine(std::string& out, const LogLine& line, std::string_view type, std::string_view kind,
                     const LinePathParts* places, PlainFolders& folders)
{
    if (!isPlainJsonText(line.message()) ||
        (places && ((!places->source.empty() &&
                     !(folders.source.isPlain(places->sourceFolder) && isPlainJsonText(places->source))) ||
                    (!places->target.empty() &&
                     !(folders.target.isPlain(places->targetFolder) && isPlainJsonText(places->target)))))) {
        return false;
    }
    constexpr std::size_t fixed = R"({"type":"","message":"","kind":"","src":"/","dest":"/"})"sv.size();
    const std::size_t room = fixed + type.size() + line.message().size() + kind.size() +
                             (places ? places->sourceFolder.size() + places->source.size() +
                                           places->targetFolder.size() + places->target.size()
                                     : 0);
    const std::size_t at = out.size();
    out.resize(at + room);
    LineWriter writer(out.data() + at);
    writer.put(R"({"type":")"sv);
    writer.put(type);
    writer.put(R"(","message":")"sv);
    writer.put(line.message());
    writer.put(R"(","kind":")"sv);
    writer.put(kind);
    writer.put('"');
    if (places && !places->source.empty()) {
        writer.put(R"(,"src":)"sv);
        writer.putPlace(places->sourceFolder, places->source);
    }
    if (places && !places->target.empty()) {
        writer.put(R"(,"dest":)"sv);
        writer.putPlace(places->targetFolder, places->target);
    }
    writer.put('}');
    out.resize(static_cast<std::size_t>(writer.end() - out.data()));
    return true;
}
#else
struct PlainFolders {};

// Paths are wide text here: each is turned into UTF-8 first.
bool appendPlainLine(std::string&, const LogLine&, std::string_view, std::string_view, const LinePathParts*,
                     PlainFolders&)
{
    return false;
}
#endif

} // namespace

void writeLogsJson(std::string& out, const LogLines& logs, const TextSink& sink)
{
    out += '[';
    LinePathParts places;
    PlainFolders plainFolders;
    LinePathTexts paths; // the places of a line that is not plain, their memory kept
    for (std::size_t i = 0; i < logs.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const LogLine line = logs[i];
        // The type's and kind's names are plain words: they go in as they are.
        const std::string_view type = logTypeName(line.type());
        const std::string_view kind = logKindName(line.kind());
        const bool hasPlaces = logs.pathPartsOf(i, places);
        const std::string_view error = logs.errorOf(i);
        if (error.empty() && appendPlainLine(out, line, type, kind, hasPlaces ? &places : nullptr, plainFolders)) {
            flushWhenFull(out, sink);
            continue;
        }
        out += R"({"type":")"sv;
        out += type;
        out += R"(","message":)"sv;
        appendJsonString(out, line.message());
        out += R"(,"kind":")"sv;
        out += kind;
        out += '"';
        if (logs.pathTextsOf(i, paths)) {
            if (!paths.source.empty()) {
                out += R"(,"src":)"sv;
                appendPathJson(out, paths.source);
            }
            if (!paths.target.empty()) {
                out += R"(,"dest":)"sv;
                appendPathJson(out, paths.target);
            }
        }
        if (!error.empty()) {
            out += R"(,"error":)"sv;
            appendJsonString(out, error);
        }
        out += '}';
        flushWhenFull(out, sink);
    }
    out += ']';
}

} // namespace quillmere::cli
