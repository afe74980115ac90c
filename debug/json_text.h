// What the library's JSON reader (json_read.h) and writer (json_write.h) both need to know of a string's
// bytes, as nlohmann's reader and writer see them.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kest::json_text {

// The first byte from `at` on, before `end`, that a JSON string does not hold as it is: a quote, a
// backslash, a control character or a byte from 0x80 on; `end` when there is none. Sixteen bytes at a time
// where SSE2 is, which is most of what reading or writing a long text costs.
inline const char* skipPlain(const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Signed: below the space are the control characters and every byte from 0x80 on.
    const __m128i ends =
        _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    const int found = _mm_movemask_epi8(ends);
    if (found != 0) return at + __builtin_ctz(static_cast<unsigned>(found));
    at += 16;
  }
#endif
  for (; at != end; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') break;
  }
  return at;
}

// The length of the well-formed UTF-8 sequence at `at` (before `end`, its first byte from 0x80 on), 0 for
// none: the ranges of RFC 3629 (no overlong form, no surrogate, nothing beyond U+10FFFF), which nlohmann's
// reader and writer check.
inline std::size_t utf8Sequence(const char* at, const char* end) {
  const auto byte = [&](std::size_t index) {
    return index < static_cast<std::size_t>(end - at) ? static_cast<unsigned char>(at[index]) : 0U;
  };
  const auto in = [](unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; };
  const unsigned first = byte(0);
  if (in(first, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
  unsigned secondLow = 0x80;
  unsigned secondHigh = 0xBF;
  std::size_t length = 3;
  if (first == 0xE0) {
    secondLow = 0xA0;
  } else if (first == 0xED) {
    secondHigh = 0x9F;
  } else if (first == 0xF0) {
    secondLow = 0x90;
    length = 4;
  } else if (in(first, 0xF1, 0xF3)) {
    length = 4;
  } else if (first == 0xF4) {
    secondHigh = 0x8F;
    length = 4;
  } else if (!in(first, 0xE1, 0xEF)) {
    return 0;
  }
  if (!in(byte(1), secondLow, secondHigh)) return 0;
  for (std::size_t index = 2; index < length; ++index) {
    if (!in(byte(index), 0x80, 0xBF)) return 0;
  }
  return length;
}

}  // namespace kest::json_text
