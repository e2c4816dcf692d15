#include "audit/analyze/source_map.h"

#include "base/text.h"
#include "base/utf8.h"

namespace tallowmere::audit {

namespace {

std::string_view view(const re2::StringPiece& piece) {
  // A group that took no part in the match has no data: it reads as empty.
  if (piece.data() == nullptr) return {};
  return {piece.data(), piece.size()};
}

}  // namespace

SourcePatterns compileSourcePatterns(const std::vector<SourceMapping>& mapping) {
  re2::RE2::Options options;
  options.set_log_errors(false);
  SourcePatterns patterns;
  patterns.reserve(mapping.size());
  for (const SourceMapping& m : mapping) {
    auto re = std::make_unique<const re2::RE2>(m.Pattern, options);
    if (!re->ok() || re->NumberOfCapturingGroups() < 2) continue;
    patterns.push_back(std::move(re));
  }
  return patterns;
}

MappedSource mapSource(std::string_view path, const SourcePatterns& patterns) {
  // Git paths are bytes, and a name committed from an 8-bit code page is not
  // UTF-8. The patterns match text, where such a byte matches nothing, not
  // even "."; so the path is read as text with each byte that does not begin
  // a valid sequence taken as U+FFFD, and the rest of it maps as a valid name
  // would. Nearly every path is valid and is matched as it stands.
  std::string asText;
  if (!base::IsValidUtf8(path)) {
    asText = base::ReplaceInvalidUtf8(path);
    path = asText;
  }
  const re2::StringPiece text(path.data(), path.size());
  re2::StringPiece groups[3];
  for (const auto& re : patterns) {
    if (!re->Match(text, 0, text.size(), re2::RE2::UNANCHORED, groups, 3)) continue;
    MappedSource out;
    out.applied = true;
    out.object.Name = base::ToUpper(view(groups[1]));
    const std::string type = "*" + base::ToUpper(view(groups[2]));
    // Display and printer files are both files on the system.
    out.object.Type = type == "*DSPF" || type == "*PRTF" ? std::string_view("*FILE") : std::string_view(type);
    return out;
  }
  return {};
}

}  // namespace tallowmere::audit
