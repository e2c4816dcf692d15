#include "render/csv_cells.h"

#include "base/text.h"
#include "base/utf8.h"
#include "render/clean_run.h"

namespace tallowmere::render {

namespace {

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

// Whether the field holds a byte that makes it quoted wherever it stands.
bool hasSpecialByte(std::string_view field) { return CleanRun<false, ',', '"', '\r', '\n'>(field) != field.size(); }

bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field == "\\." || hasSpecialByte(field)) return true;
  const auto c = static_cast<unsigned char>(field.front());
  if (c < 0x80) return base::IsSpace(c);
  const base::DecodedRune first = base::DecodeRune(field);
  return first.valid && base::IsSpace(first.rune);
}

// Appends one field, with the apostrophe of the formula guard in front when
// asked; the guarded text is quoted as a whole.
void appendField(std::string& out, std::string_view field, bool guard) {
  // Behind an apostrophe the text neither begins with white space nor is
  // "\.", so only the bytes inside can call for quotes.
  if (!(guard ? hasSpecialByte(field) : needsQuotes(field))) {
    if (guard) out += '\'';
    out += field;
    return;
  }
  out += '"';
  if (guard) out += '\'';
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

}  // namespace

void AppendCsvHeader(std::string& out, std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    appendField(out, names[i], false);
    out += i + 1 < names.size() ? ',' : '\n';
  }
}

void AppendCsvCell(std::string& out, std::string_view cell, bool last) {
  appendField(out, cell, guarded(cell));
  out += last ? '\n' : ',';
}

}  // namespace tallowmere::render
