#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

// Texts made of pieces one after another (an event reference, a key of name
// and type), compared without building them: the comparisons run for every
// change or event, on pieces that already lie in the records.
namespace tallowmere::audit {

// Byte-wise comparison of a's pieces together with b's: negative, zero or
// positive. Where the pieces end plays no part, so a solidus inside a name
// cannot make two different texts equal, nor two equal texts different.
inline int compareJoined(std::span<const std::string_view> a, std::span<const std::string_view> b) {
  std::size_t ai = 0, bi = 0, ao = 0, bo = 0;
  for (;;) {
    while (ai < a.size() && ao == a[ai].size()) ++ai, ao = 0;
    while (bi < b.size() && bo == b[bi].size()) ++bi, bo = 0;
    if (ai == a.size() || bi == b.size()) return ai == a.size() ? (bi == b.size() ? 0 : -1) : 1;
    const std::size_t n = std::min(a[ai].size() - ao, b[bi].size() - bo);
    if (const int c = a[ai].substr(ao, n).compare(b[bi].substr(bo, n)); c != 0) return c;
    ao += n;
    bo += n;
  }
}

// Whether `text` is the pieces one after another.
template <typename... Pieces>
bool isJoined(std::string_view text, const Pieces&... pieces) {
  for (const std::string_view piece : {std::string_view(pieces)...}) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
  }
  return text.empty();
}

}  // namespace tallowmere::audit
