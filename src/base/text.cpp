#include "base/text.h"

#include <utf8proc.h>

#include "base/utf8.h"

namespace tallowmere::base {

bool IsSpace(char32_t r) {
  switch (r) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.front());
    if (c < 0x80) {
      if (!IsSpace(c)) break;
      s.remove_prefix(1);
      continue;
    }
    const DecodedRune r = DecodeRune(s);
    if (!r.valid || !IsSpace(r.rune)) break;
    s.remove_prefix(r.size);
  }
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    if (c < 0x80) {
      if (!IsSpace(c)) break;
      s.remove_suffix(1);
      continue;
    }
    const DecodedRune r = DecodeLastRune(s);
    if (!r.valid || !IsSpace(r.rune)) break;
    s.remove_suffix(r.size);
  }
  return s;
}

std::vector<std::string_view> SplitFields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  std::size_t start = std::string_view::npos;
  while (i < s.size()) {
    const DecodedRune r = DecodeRune(s.substr(i));
    const bool space = r.valid && IsSpace(r.rune);
    if (space && start != std::string_view::npos) {
      out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += r.size;
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

namespace {

template <class AsciiMap, class RuneMap>
std::string mapCase(std::string_view s, AsciiMap ascii, RuneMap rune) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += ascii(static_cast<char>(c));
      ++i;
      continue;
    }
    const DecodedRune r = DecodeRune(s.substr(i));
    if (!r.valid) {
      out += s[i];
    } else {
      AppendRune(out, static_cast<char32_t>(rune(static_cast<utf8proc_int32_t>(r.rune))));
    }
    i += r.size;
  }
  return out;
}

}  // namespace

std::string ToUpper(std::string_view s) {
  return mapCase(
      s, [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; },
      [](utf8proc_int32_t r) {
        // utf8proc upper-cases ß to ẞ, which the Unicode simple mapping does
        // not: ß has no single-character upper case and stays as it is.
        return r == 0xDF ? r : utf8proc_toupper(r);
      });
}

std::string ToLower(std::string_view s) {
  return mapCase(
      s, [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; },
      [](utf8proc_int32_t r) { return utf8proc_tolower(r); });
}

}  // namespace tallowmere::base
