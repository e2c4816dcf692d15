#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallowmere::render {

// The length of the run of bytes s begins with that need no work: none of
// kStops and, with kStopAtNonAscii, no byte from 0x80 up. The escaping of the
// page and the quoting of the CSV files copy such runs as they stand, and
// most values are one whole run. Values of sixteen bytes or more are looked
// at sixteen bytes at a time, shorter ones byte by byte.
template <bool kStopAtNonAscii, char... kStops>
std::size_t CleanRun(std::string_view s) {
#if defined(__SSE2__)
  // Which of sixteen bytes stop the run, one bit each, the first lowest.
  const auto stopsIn = [](const char* sixteen) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen));
    __m128i stops = _mm_setzero_si128();
    ((stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kStops)))), ...);
    unsigned found = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (kStopAtNonAscii) found |= static_cast<unsigned>(_mm_movemask_epi8(bytes));
    return found;
  };
  if (s.size() >= 16) {
    std::size_t at = 0;
    for (; at + 16 <= s.size(); at += 16) {
      if (const unsigned found = stopsIn(s.data() + at); found != 0) return at + __builtin_ctz(found);
    }
    if (at == s.size()) return at;
    // The last sixteen bytes, overlapping those already found clean.
    const std::size_t last = s.size() - 16;
    const unsigned found = stopsIn(s.data() + last);
    return found != 0 ? last + __builtin_ctz(found) : s.size();
  }
#endif
  static constexpr std::array<bool, 256> kStop = [] {
    std::array<bool, 256> stop{};
    for (const char c : {kStops...}) stop[static_cast<unsigned char>(c)] = true;
    if (kStopAtNonAscii) {
      for (std::size_t c = 0x80; c < 0x100; ++c) stop[c] = true;
    }
    return stop;
  }();
  std::size_t at = 0;
  while (at < s.size() && !kStop[static_cast<unsigned char>(s[at])]) ++at;
  return at;
}

}  // namespace tallowmere::render
