/*
 * Validates, repairs and lower-cases UTF-8 text. One strict decoder decides what a valid sequence
 * is, and the other functions advance by the length it returns, so they agree on which bytes are
 * bad. Lowering differs by platform: Windows sends whole valid runs through UTF-16 and the
 * system's invariant mapping, while elsewhere each character goes through a locale facet that is
 * looked up once. Bytes that do not decode are kept by lowering and become U+FFFD in
 * replaceInvalidUtf8.
 */
#include "text/text_case.h"

#include "quillmere/folder_scan.h"

#ifdef _WIN32
#include "quillmere/windows_api.h"

#include <climits>
#else
#include <locale>
#endif

#include <cstdint>
#include <cstring>

namespace quillmere::detail {
namespace {

#ifndef _WIN32
// A UTF-8 aware ctype facet gives the full Unicode lower-case mapping; without one (no such
// locale installed) only ASCII letters are lowered.
const std::ctype<wchar_t>* unicodeCtype()
{
    // The search runs once, on first use, and its result is kept even when it is null.
    static const std::ctype<wchar_t>* facet = []() -> const std::ctype<wchar_t>* {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            try {
                // The locale is static because the facet lives only as long as a locale that holds
                // it. When the name is not installed the constructor throws, the static stays
                // uninitialised, and the next name is tried.
                static const std::locale locale(name);
                return &std::use_facet<std::ctype<wchar_t>>(locale);
            } catch (const std::exception&) {
            }
        }
        return nullptr;
    }();
    return facet;
}

wchar_t lowerChar(wchar_t c)
{
    // ASCII is settled without the facet, so those letters come out the same whatever locales are
    // installed.
    if (c < 0x80) {
        return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    }
    const auto* facet = unicodeCtype();
    return facet ? facet->tolower(c) : c;
}
#endif

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is not valid.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& out)
{
    // The caller must make sure that i is inside the text. On failure out is left as it was.
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len;
    char32_t cp;
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    // C0 and C1 could only start overlong forms, 80 to BF are continuation bytes, and F5 upwards
    // would pass U+10FFFF; all of these end in the last branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and the loop below may not read past
    // it.
    if (i + len > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 130, then 8364,
        // which is U+20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Reject overlong forms, surrogates and values past U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    out = cp;
    return len;
}

#ifndef _WIN32
void appendUtf8(std::string& out, char32_t cp)
{
    // The code point must be a valid one, as nothing is checked here. U+00E9 takes the second
    // branch and gives C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
#else
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Windows' own invariant mapping: the C runtime there has no UTF-8 locale to take it from.
// Lowering keeps the length in UTF-16 units; ASCII letters only if the call fails.
std::wstring lowerWideInvariant(std::wstring_view text)
{
    std::wstring out(text);
    if (text.empty()) {
        return out;
    }
    // The Windows call takes an int length, so text too long for one is given length 0 and goes to
    // the ASCII fallback.
    const int length = text.size() > INT_MAX ? 0 : static_cast<int>(text.size());
    if (length == 0 || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), length, out.data(), length,
                                     nullptr, nullptr, 0) != length) {
        // The failed call may have written part of the buffer, so the fallback starts again from
        // the source.
        out.assign(text);
        for (auto& c : out) {
            if (c >= L'A' && c <= L'Z') {
                c = static_cast<wchar_t>(c + 32);
            }
        }
    }
    return out;
}

// Lowers text that is valid UTF-8 throughout, by way of UTF-16.
std::string lowerValidUtf8(std::string_view text)
{
    const int length = text.size() > INT_MAX ? 0 : static_cast<int>(text.size());
    // This first call only measures. The input has to be valid because, without the error flag,
    // the conversion would replace bad bytes instead of failing.
    const int wideLength = length == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    if (wideLength > 0 && MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength) == wideLength) {
        const std::wstring lowered = lowerWideInvariant(wide);
        // wideLength still fits the lowered text, since lowering keeps the number of UTF-16 units.
        const int size = WideCharToMultiByte(CP_UTF8, 0, lowered.data(), wideLength, nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
        if (size > 0 &&
            WideCharToMultiByte(CP_UTF8, 0, lowered.data(), wideLength, out.data(), size, nullptr, nullptr) == size) {
            return out;
        }
    }
    // Reached for an empty or oversized text or a failed conversion: only A to Z change, so
    // multi-byte sequences stay intact.
    std::string out(text);
    for (auto& c : out) {
        c = lowerAscii(c);
    }
    return out;
}
#endif

} // namespace

#ifdef _WIN32
std::string lowerUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The longest valid run is lowered in one call; a byte that is not UTF-8 passes unchanged.
        std::size_t end = i;
        char32_t cp = 0;
        for (std::size_t len = 0; end < text.size() && (len = decodeUtf8(text, end, cp)) != 0;) {
            end += len;
        }
        if (end > i) {
            out += lowerValidUtf8(text.substr(i, end - i));
        }
        // Taking the bad byte here guarantees progress when no valid run was found. "A", FF, "B"
        // is handled as the run "A", the byte FF as it is, then the run "B".
        if (end < text.size()) {
            out += text[end++];
        }
        i = end;
    }
    return out;
}

std::wstring lowerWide(std::wstring_view text)
{
    return lowerWideInvariant(text);
}
#else
std::string lowerUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            // Only one byte is passed over, so a valid character right after a broken sequence is
            // still found and lowered.
            out += text[i++];
            continue;
        }
        char32_t lowered = cp;
        // Where wchar_t is narrower than four bytes, code points from U+10000 up do not fit in one
        // and stay unchanged.
        if constexpr (sizeof(wchar_t) >= 4) {
            lowered = static_cast<char32_t>(lowerChar(static_cast<wchar_t>(cp)));
        } else if (cp < 0x10000) {
            lowered = static_cast<char32_t>(lowerChar(static_cast<wchar_t>(cp)));
        }
        // The character is encoded anew because its lower case may need another number of bytes:
        // the Kelvin sign takes three, its lower case "k" one.
        appendUtf8(out, lowered);
        i += len;
    }
    return out;
}

std::wstring lowerWide(std::wstring_view text)
{
    std::wstring out(text);
    for (auto& c : out) {
        c = lowerChar(c);
    }
    return out;
}
#endif

std::string replaceInvalidUtf8(std::string_view bytes)
{
    // Valid text is returned as a plain copy, without rebuilding it character by character.
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(bytes, i, cp);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Moving on by one byte gives one mark per bad byte: E2 82 41 becomes two marks and
            // "A". The result can therefore outgrow the reserved size, as each mark takes three
            // bytes.
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    // Most names are ASCII: eight bytes at a time while no byte has its top bit set.
    std::size_t i = 0;
    for (std::uint64_t word; i + 8 <= bytes.size(); i += 8) {
        // memcpy is used because the bytes need not be aligned for a 64-bit read. Byte order does
        // not matter, as the mask is the same for each byte.
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) {
            // i still points at the start of this word, so the loop below checks its eight bytes
            // again one by one, along with the rest of the text.
            break;
        }
    }
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) { // most names are ASCII
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(bytes, i, cp);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

} // namespace quillmere::detail

namespace quillmere {

std::string toLowerUtf8(std::string_view text)
{
    return detail::lowerUtf8(text);
}

} // namespace quillmere
