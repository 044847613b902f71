#include "run/kept_folder_names.h"

#include "run/unique_namer.h"

namespace fs = std::filesystem;

namespace quillmere::detail {
namespace {

using Char = fs::path::value_type;

bool isSeparator(Char c)
{
#ifdef _WIN32
    return c == L'\\' || c == L'/';
#else
    return c == '/';
#endif
}

// True when `c` continues a character begun before it: a UTF-8 continuation byte, or the second
// half of a UTF-16 surrogate pair.
bool continuesCharacter(Char c)
{
#ifdef _WIN32
    return c >= 0xDC00 && c <= 0xDFFF;
#else
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
#endif
}

} // namespace

fs::path::string_type nameWithFolders(std::basic_string_view<Char> relative)
{
    const Char joint[] = {Char(' '), Char('-'), Char(' ')};
    fs::path::string_type joined;
    joined.reserve(relative.size() + 8);
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < relative.size(); ++i) {
        if (isSeparator(relative[i])) {
            if (i > nameStart) {
                joined.append(relative.substr(nameStart, i - nameStart));
                joined.append(std::begin(joint), std::end(joint));
            }
            nameStart = i + 1;
        }
    }
    const std::size_t nameLength = relative.size() - nameStart;
    joined.append(relative.substr(nameStart));
    if (joined.size() <= maxNameLength) {
        return joined;
    }
    if (nameLength >= maxNameLength) {
        return fs::path::string_type(relative.substr(nameStart));
    }
    const std::size_t folderPart = joined.size() - nameLength;
    std::size_t cut = joined.size() - maxNameLength;
    while (cut < folderPart && continuesCharacter(joined[cut])) {
        ++cut;
    }
    // Neither the remains of a joint nor a dash lead the name: a command line would read a
    // leading dash as an option.
    while (cut < folderPart && (joined[cut] == Char(' ') || joined[cut] == Char('-'))) {
        ++cut;
    }
    return joined.substr(cut);
}

} // namespace quillmere::detail
