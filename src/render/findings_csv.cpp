#include "render/findings_csv.h"

#include <array>

#include "base/text.h"
#include "base/utf8.h"
#include "render/stamp.h"

namespace tallowmere::render {

namespace {

constexpr std::array<std::string_view, 11> kHeader = {
    "kind",        "severity", "event_ref", "timestamp", "object_library", "object_name",
    "object_type", "profile",  "person",    "commit_ref", "detail",
};

template <class Cells>
void appendRecord(std::string& out, const Cells& cells) {
  bool first = true;
  for (const auto& cell : cells) {
    if (!first) out += ',';
    first = false;
    out += CsvField(cell);
  }
  out += '\n';
}

}  // namespace

std::string CsvField(std::string_view field) {
  if (field.empty()) return {};
  bool quote = field == "\\." || field.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quote) {
    const base::DecodedRune first = base::DecodeRune(field);
    quote = first.valid && base::IsSpace(first.rune);
  }
  if (!quote) return std::string(field);
  std::string out;
  out.reserve(field.size() + 2);
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string GuardCell(std::string_view cell) {
  if (!cell.empty()) {
    switch (cell.front()) {
      case '=':
      case '+':
      case '-':
      case '@':
      case '\t':
        return "'" + std::string(cell);
      default:
        break;
    }
  }
  return std::string(cell);
}

std::string FindingsCsv(const std::vector<audit::Finding>& findings) {
  std::string out;
  appendRecord(out, kHeader);
  for (const audit::Finding& f : findings) {
    const std::array<std::string, 11> cells = {
        GuardCell(f.Kind),
        GuardCell(f.Severity),
        GuardCell(f.EventRef),
        GuardCell(f.Timestamp.IsZero() ? std::string() : stamp(f.Timestamp)),
        GuardCell(f.Object.Library),
        GuardCell(f.Object.Name),
        GuardCell(f.Object.Type),
        GuardCell(f.Profile),
        GuardCell(f.Person),
        GuardCell(f.CommitRef),
        GuardCell(f.Detail),
    };
    appendRecord(out, cells);
  }
  return out;
}

}  // namespace tallowmere::render
