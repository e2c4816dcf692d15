#include "cli/console_line.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace tallowmere::cli {

std::string ConsoleLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const base::DecodedRune r = base::DecodeRune(text);
    if (!r.valid) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text.front()));
    } else if (r.rune == '\n') {
      out += "\\n";
    } else if (r.rune == '\r') {
      out += "\\r";
    } else if (r.rune == '\t') {
      out += "\\t";
    } else if (r.rune < 0x20 || r.rune == 0x7F) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned>(r.rune));
    } else if (r.rune >= 0x80 && r.rune < 0xA0) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(r.rune));
    } else {
      out.append(text.substr(0, r.size));
    }
    text.remove_prefix(r.size);
  }
  return out;
}

}  // namespace tallowmere::cli
