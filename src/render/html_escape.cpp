#include "render/html_escape.h"

#include "base/utf8.h"

namespace tallowmere::render {

namespace {

// ASCII bytes that stand for themselves on the page.
constexpr bool plainAscii(unsigned char c) {
  return c != 0 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'' && c != '+';
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view s) {
  out.reserve(out.size() + s.size());
  while (!s.empty()) {
    // Most values are plain ASCII throughout: copy such a run at once rather
    // than byte by byte, which dominates the cost of a large page.
    std::size_t run = 0;
    while (run < s.size() && plainAscii(static_cast<unsigned char>(s[run]))) ++run;
    if (run != 0) {
      out.append(s.substr(0, run));
      s.remove_prefix(run);
      if (s.empty()) break;
    }
    const unsigned char c = static_cast<unsigned char>(s.front());
    if (c < 0x80) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&#34;"; break;
        case '\'': out += "&#39;"; break;
        // A plus sign could complete a UTF-7 sequence in a viewer that guesses
        // the encoding; the page never relies on that guess, but stays inert.
        case '+': out += "&#43;"; break;
        case '\0': out += "\xEF\xBF\xBD"; break;
        default: out += static_cast<char>(c); break;
      }
      s.remove_prefix(1);
      continue;
    }
    const base::DecodedRune r = base::DecodeRune(s);
    if (r.valid) {
      out.append(s.substr(0, r.size));
    } else {
      out += "\xEF\xBF\xBD";
    }
    s.remove_prefix(r.size);
  }
}

std::string EscapeHtml(std::string_view s) {
  std::string out;
  AppendEscaped(out, s);
  return out;
}

}  // namespace tallowmere::render
