#include "render/html_escape.h"

#include "base/utf8.h"
#include "render/clean_run.h"

namespace tallowmere::render {

namespace {

// The length of the run of bytes s begins with that stand for themselves on
// the page: ASCII but NUL and the six below.
std::size_t plainRun(std::string_view s) { return CleanRun<true, '\0', '&', '<', '>', '"', '\'', '+'>(s); }

}  // namespace

void AppendEscaped(std::string& out, std::string_view s) {
  // Most values are plain throughout: copy each run at once rather than byte
  // by byte, which dominates the cost of a large page.
  for (std::size_t run = plainRun(s);; run = plainRun(s)) {
    out.append(s.data(), run);
    s.remove_prefix(run);
    if (s.empty()) return;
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
