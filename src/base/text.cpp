#include "base/text.h"

#include <utf8proc.h>

#include <algorithm>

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
    // ASCII needs no decoding; most fields (ids, names, levels) are ASCII.
    const auto c = static_cast<unsigned char>(s[i]);
    DecodedRune r{c, 1, true};
    if (c >= 0x80) r = DecodeRune(s.substr(i));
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

// Writes the mapping of s into out, replacing its content. Text that is all
// ASCII (nearly every name) is copied at once and mapped in place.
template <class AsciiMap, class RuneMap>
void mapCase(std::string& out, std::string_view s, AsciiMap ascii, RuneMap rune) {
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.assign(s);
    for (char& c : out) c = ascii(c);
    return;
  }
  out.clear();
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
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

utf8proc_int32_t upperRune(utf8proc_int32_t r) {
  // utf8proc upper-cases ß to ẞ, which the Unicode simple mapping does not:
  // ß has no single-character upper case and stays as it is.
  return r == 0xDF ? r : utf8proc_toupper(r);
}
utf8proc_int32_t lowerRune(utf8proc_int32_t r) { return utf8proc_tolower(r); }

}  // namespace

void ToUpperInto(std::string& out, std::string_view s) { mapCase(out, s, upperAscii, upperRune); }

std::string ToUpper(std::string_view s) {
  std::string out;
  ToUpperInto(out, s);
  return out;
}

std::string ToLower(std::string_view s) {
  std::string out;
  mapCase(out, s, lowerAscii, lowerRune);
  return out;
}

std::string LowerHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

}  // namespace tallowmere::base
