/*
 * Converts between UTF-8 and UTF-16 and turns system error codes into readable text. Each
 * conversion calls the Windows function twice, first for the size needed and then to fill a string
 * of that size.
 */
#include "windows_text.h"

#include "quillmere/windows_api.h"

#include <climits>
#include <stdexcept>

namespace quillmere::cli {

namespace {

int lengthOf(std::size_t size)
{
    // The Windows calls take lengths as int, so a larger size must be refused before the cast
    // would change its value.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("text too long to convert");
    }
    return static_cast<int>(size);
}

} // namespace

std::wstring wideFromUtf8(std::string_view text)
{
    // The Windows call treats a length of zero as an error, so empty text returns early.
    if (text.empty()) {
        return {};
    }
    // Without MB_ERR_INVALID_CHARS, invalid input becomes U+FFFD instead of failing.
    const int length = lengthOf(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
    return wide;
}

std::string utf8FromWide(std::wstring_view text)
{
    if (text.empty()) {
        return {};
    }
    const int length = lengthOf(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

std::string windowsErrorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the message and stores its address in buffer, hence the cast. Inserts
    // are ignored because no arguments are passed for them.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return "Windows error " + std::to_string(code);
    }
    std::wstring_view message(buffer, length);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.')) {
        message.remove_suffix(1);
    }
    // The view points into the system's buffer, so the text has to be copied out before LocalFree.
    std::string text = utf8FromWide(message);
    LocalFree(buffer);
    return text;
}

} // namespace quillmere::cli
