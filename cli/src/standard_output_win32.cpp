#include "standard_output.h"

#include "windows_text.h"

#include "quillmere/windows_api.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace quillmere::cli {

namespace {

DWORD g_failure = ERROR_SUCCESS; ///< the error of the first failed write to standard output

// Large console writes have failed on older Windows; a bounded piece always goes through.
constexpr std::size_t consolePiece = 8192;
constexpr std::size_t filePiece = std::size_t{1} << 30;

/// Writes `text` to a console as the characters it spells; the error of a failure, or none.
DWORD writeConsole(HANDLE console, std::string_view text)
{
    const std::wstring wide = wideFromUtf8(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        std::size_t count = std::min(rest.size(), consolePiece);
        if (count < rest.size() && IS_HIGH_SURROGATE(rest[count - 1])) {
            --count; // a character's two halves go out together
        }
        DWORD written = 0;
        if (WriteConsoleW(console, rest.data(), static_cast<DWORD>(count), &written, nullptr) == 0) {
            return GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT; // nothing taken: asking again would spin
        }
        rest.remove_prefix(written);
    }
    return ERROR_SUCCESS;
}

/// Writes the bytes of `text` to a file or pipe unchanged; the error of a failure, or none.
DWORD writeBytes(HANDLE target, std::string_view text)
{
    while (!text.empty()) {
        const auto count = static_cast<DWORD>(std::min(text.size(), filePiece));
        DWORD written = 0;
        if (WriteFile(target, text.data(), count, &written, nullptr) == 0) {
            return GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        text.remove_prefix(written);
    }
    return ERROR_SUCCESS;
}

DWORD writeAll(DWORD stream, std::string_view text)
{
    const HANDLE target = GetStdHandle(stream);
    if (target == nullptr || target == INVALID_HANDLE_VALUE) {
        return ERROR_INVALID_HANDLE;
    }
    DWORD mode = 0;
    return GetConsoleMode(target, &mode) != 0 ? writeConsole(target, text) : writeBytes(target, text);
}

void setBinary(std::FILE* stream)
{
    // A stream without a handle has no descriptor, and _setmode would stop the process over it.
    if (const int descriptor = _fileno(stream); descriptor >= 0) {
        _setmode(descriptor, _O_BINARY);
    }
}

} // namespace

void prepareStandardStreams()
{
    // What goes through the C runtime goes out unchanged too: "\n" stays "\n" in a pipe or file.
    setBinary(stdout);
    setBinary(stderr);
}

void writeStandardOutput(std::string_view text)
{
    if (g_failure == ERROR_SUCCESS && !text.empty()) {
        g_failure = writeAll(STD_OUTPUT_HANDLE, text);
    }
}

void writeStandardError(std::string_view text)
{
    if (!text.empty()) {
        writeAll(STD_ERROR_HANDLE, text);
    }
}

std::optional<std::string> standardOutputFailure()
{
    if (g_failure == ERROR_SUCCESS) {
        return std::nullopt;
    }
    return windowsErrorText(g_failure);
}

} // namespace quillmere::cli
