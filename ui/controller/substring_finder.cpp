#include "controller/substring_finder.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUILLMERE_SSE2 1
#endif

namespace quillmere::ui {

std::size_t SubstringFinder::findIn(std::string_view text, std::size_t from) const
{
    const std::size_t n = text.size();
    const std::size_t m = m_needle.size();
    if (from >= n || m > n - from) {
        return std::string_view::npos;
    }
    const char* data = text.data();
    if (m == 1) {
        const void* hit = std::memchr(data + from, m_needle.front(), n - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : std::string_view::npos;
    }
    std::size_t i = from;
#ifdef QUILLMERE_SSE2
    // Sixteen places at a time: a place is a candidate when both the needle's first and its last
    // byte are where they should be; only candidates are compared in full. Far fewer places pass
    // than with the first byte alone, which in names is often a common letter.
    const __m128i first = _mm_set1_epi8(m_needle.front());
    const __m128i last = _mm_set1_epi8(m_needle.back());
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + m - 1));
        auto candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (candidates != 0) {
            const auto offset = static_cast<std::size_t>(std::countr_zero(candidates));
            if (std::memcmp(data + i + offset + 1, m_needle.data() + 1, m - 2) == 0) {
                return i + offset;
            }
            candidates &= candidates - 1;
        }
    }
#endif
    return text.find(m_needle, i);
}

} // namespace quillmere::ui
