/*
 * Formats times and finding kinds as text for the report.
 */
#include "render/stamp.h"

#include "base/text.h"
#include "base/utf8.h"

namespace tallowmere::render {

void AppendStamp(std::string& out, const base::Instant& t) {
  if (!t.IsZero()) base::AppendRfc3339(out, t, true);
}

std::string label(std::string_view kind) {
  if (kind.empty()) return {};
  // Counted in bytes, so a first character of several bytes is upper-cased whole; a leading
  // underscore stays.
  const std::size_t first = base::DecodeRune(kind).size;
  std::string out = base::ToUpper(kind.substr(0, first));
  for (const char c : kind.substr(first)) out += c == '_' ? ' ' : c;
  return out;
}

}  // namespace tallowmere::render
