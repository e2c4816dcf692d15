/*
 * Checks, repairs and writes UTF-8 one code point at a time. The validator and the repair both
 * step through the text by the length that the sequence decoder returns, where 0 means that no
 * valid sequence starts here.
 */
#include "support/utf8_text.h"

namespace tallowmere::fuzz {

// Returns a length from 1 to 4 and writes cp only on success.
std::size_t ValidSequence(std::string_view s, char32_t* cp) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = b(0);
  std::size_t n = 0;
  char32_t v = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    if (cp != nullptr) *cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = 2, v = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, v = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, v = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i) & 0x3F);
  }
  // The minimum for each length rejects overlong forms: C0 80 decodes to 0, below 0x80. E2 82 AC
  // gives 0x20AC and passes.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  if (cp != nullptr) *cp = v;
  return n;
}

bool IsValidUtf8(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = ValidSequence(s);
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  return true;
}

std::string ReplaceInvalid(std::string_view s, bool nulToo) {
  std::string out;
  while (!s.empty()) {
    const std::size_t n = ValidSequence(s);
    if (n == 0 || (nulToo && s[0] == '\0')) {
      out += "\xEF\xBF\xBD";
      // Dropping one byte rather than a guessed length gives each bad byte its own U+FFFD; a
      // cut-off E2 82 yields two.
      s.remove_prefix(1);
    } else {
      out.append(s.substr(0, n));
      s.remove_prefix(n);
    }
  }
  return out;
}

// Does not check cp, so callers must rule out surrogates and values above 0x10FFFF first.
void AppendCodePoint(std::string& out, char32_t cp) {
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

}  // namespace tallowmere::fuzz
