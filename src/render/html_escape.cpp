#include "render/html_escape.h"

#include "base/utf8.h"

namespace tallowmere::render {

void detail::AppendEscapedRest(std::string& out, std::string_view s) {
  // Copies each run of plain bytes at once rather than byte by byte.
  for (;;) {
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
        default: out += "\xEF\xBF\xBD"; break;  // NUL
      }
      s.remove_prefix(1);
    } else {
      const base::DecodedRune r = base::DecodeRune(s);
      if (r.valid) {
        out.append(s.substr(0, r.size));
      } else {
        out += "\xEF\xBF\xBD";
      }
      s.remove_prefix(r.size);
    }
    const std::size_t run = PlainRun(s);
    out.append(s.data(), run);
    s.remove_prefix(run);
    if (s.empty()) return;
  }
}

}  // namespace tallowmere::render
