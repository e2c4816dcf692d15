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

bool guarded(std::string_view cell) {
  if (cell.empty()) return false;
  switch (cell.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
      return true;
    default:
      return false;
  }
}

bool hasSpecialByte(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field == "\\." || hasSpecialByte(field)) return true;
  const base::DecodedRune first = base::DecodeRune(field);
  return first.valid && base::IsSpace(first.rune);
}

// Appends one field, with the apostrophe of the formula guard in front when
// asked; the guarded text is quoted as a whole.
void appendField(std::string& out, std::string_view field, bool guard) {
  const std::string_view prefix = guard ? "'" : "";
  // Behind an apostrophe the text neither begins with white space nor is
  // "\.", so only the bytes inside can call for quotes.
  if (!(guard ? hasSpecialByte(field) : needsQuotes(field))) {
    out += prefix;
    out += field;
    return;
  }
  out += '"';
  out += prefix;
  for (std::size_t start = 0;;) {
    const std::size_t q = field.find('"', start);
    if (q == std::string_view::npos) {
      out += field.substr(start);
      break;
    }
    out += field.substr(start, q + 1 - start);
    out += '"';
    start = q + 1;
  }
  out += '"';
}

void appendCell(std::string& out, std::string_view cell, bool last) {
  appendField(out, cell, guarded(cell));
  out += last ? '\n' : ',';
}

}  // namespace

std::string CsvField(std::string_view field) {
  std::string out;
  appendField(out, field, false);
  return out;
}

std::string GuardCell(std::string_view cell) {
  return guarded(cell) ? "'" + std::string(cell) : std::string(cell);
}

void FindingsCsv(const std::vector<audit::Finding>& findings, OutFile& to) {
  std::string& out = to.Buffer();
  for (std::size_t i = 0; i < kHeader.size(); ++i) {
    appendField(out, kHeader[i], false);
    out += i + 1 < kHeader.size() ? ',' : '\n';
  }
  for (const audit::Finding& f : findings) {
    appendCell(out, f.Kind, false);
    appendCell(out, f.Severity, false);
    appendCell(out, f.EventRef, false);
    appendCell(out, f.Timestamp.IsZero() ? std::string() : stamp(f.Timestamp), false);
    appendCell(out, f.Object.Library, false);
    appendCell(out, f.Object.Name, false);
    appendCell(out, f.Object.Type, false);
    appendCell(out, f.Profile, false);
    appendCell(out, f.Person, false);
    appendCell(out, f.CommitRef, false);
    appendCell(out, f.Detail, true);
    to.Spill();
  }
}

}  // namespace tallowmere::render
