/*
 * Cuts a fuzz input into configuration, extract and history sections, and mutates it by rewriting
 * one value inside a section. The mutator copies the input into a string, splits that copy into
 * views and lets a seeded generator pick the kind of value; the chosen helper picks a span,
 * mutates its plain text, restores the format's quoting and splices it back. The views point into
 * the copy, so they must be read before the splice, which can move or shift the bytes. A helper
 * that returns false has left the copy alone, and libFuzzer's own mutation then runs on the
 * caller's buffer.
 */
#include "support/evidence_input.h"

#include <cstring>
#include <random>
#include <vector>

#include "support/utf8_text.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace tallowmere::fuzz {

// The returned views share the caller's buffer and live no longer than it. Without a separator the
// whole input is configuration; "a\n@@@@\nb" gives config "a", extract "b" and no history, while
// one more separator at the end sets gitFlag with an empty history. Separators after the second
// stay in the history text.
EvidenceInput SplitEvidenceInput(std::string_view in) {
  EvidenceInput p;
  std::size_t at = in.find(kSectionSeparator);
  if (at == std::string_view::npos) {
    p.config = in;
    return p;
  }
  p.config = in.substr(0, at);
  in.remove_prefix(at + kSectionSeparator.size());
  at = in.find(kSectionSeparator);
  p.extract = in.substr(0, at);
  if (at != std::string_view::npos) {
    p.git = in.substr(at + kSectionSeparator.size());
    p.gitFlag = true;
  }
  return p;
}

namespace {

using Rng = std::minstd_rand;

// Half-open byte range, counted from the start of its section rather than of the whole input.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

std::string mutateText(std::string_view text, std::size_t limit) {
  std::string buf(text);
  // Gives the mutator room to grow the text: an empty value gets 16 bytes, a 40-byte one gets 80.
  // The limit then caps what may be used, so one value cannot swallow the input.
  buf.resize(std::max<std::size_t>(text.size() + 16, 2 * text.size()));
  const std::size_t cap = std::min(buf.size(), limit);
  const std::size_t n = LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(buf.data()), text.size(), cap);
  buf.resize(n);
  return buf;
}

// ---- Extract cells ----

char delimiterOf(std::string_view csv) {
  // The delimiter is judged from the first line alone; a tie, as in a one-column header, gives the
  // comma.
  const std::string_view first = csv.substr(0, csv.find('\n'));
  std::size_t commas = 0, semicolons = 0;
  for (char c : first) commas += c == ',', semicolons += c == ';';
  return semicolons > commas ? ';' : ',';
}

// Cells of the rows after the header, quotes respected.
std::vector<Span> cellsOf(std::string_view csv, char delim) {
  std::vector<Span> cells;
  std::size_t i = 0;
  bool header = true;
  while (i < csv.size()) {
    const std::size_t start = i;
    if (csv[i] == '"') {
      for (++i; i < csv.size(); ++i) {
        if (csv[i] != '"') continue;
        // A doubled quote is an escaped one and keeps the cell open; a single quote closes it.
        // Delimiters and newlines met inside this loop therefore do not split the cell.
        if (i + 1 < csv.size() && csv[i + 1] == '"') {
          ++i;
          continue;
        }
        ++i;
        break;
      }
    }
    while (i < csv.size() && csv[i] != delim && csv[i] != '\n') ++i;
    if (!header) cells.push_back({start, i});
    // The header ends at the first newline outside quotes, so a quoted line break in a column
    // title does not end it early.
    if (i < csv.size() && csv[i] == '\n') header = false;
    ++i;
  }
  return cells;
}

std::string unquoteCsv(std::string_view cell) {
  if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') return std::string(cell);
  std::string out;
  for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
    out += cell[i];
    // Skips the second quote of a doubled pair: the cell "a""b" with its outer quotes comes out as
    // a"b.
    if (cell[i] == '"' && cell[i + 1] == '"') ++i;
  }
  return out;
}

std::string quoteCsv(std::string_view text, char delim) {
  if (text.find_first_of(std::string{delim, '"', '\r', '\n'}) == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

bool mutateExtractCell(std::string& in, const EvidenceInput& parts, Rng& rng, std::size_t maxSize) {
  if (parts.extract.empty()) return false;
  // Cell spans count from the start of the extract; base shifts them to offsets in the whole input
  // for the splice.
  const std::size_t base = static_cast<std::size_t>(parts.extract.data() - in.data());
  const char delim = delimiterOf(parts.extract);
  std::vector<Span> cells = cellsOf(parts.extract, delim);
  // Half the time a cell that holds something: those are the ones read.
  if (rng() % 2 == 0) std::erase_if(cells, [](const Span& s) { return s.end == s.start; });
  if (cells.empty()) return false;
  const Span s = cells[rng() % cells.size()];
  const std::string value = unquoteCsv(parts.extract.substr(s.start, s.end - s.start));
  const std::string cell = quoteCsv(mutateText(value, 256), delim);
  // Checked before the splice, so a refusal leaves the input unchanged for the fallback.
  if (in.size() - (s.end - s.start) + cell.size() > maxSize) return false;
  in.replace(base + s.start, s.end - s.start, cell);
  return true;
}

// ---- Configuration values ----

// A YAML double-quoted scalar holding text: printable characters as they are,
// the rest escaped; a byte that is not UTF-8 becomes the character of its value.
std::string quoteYaml(std::string_view text) {
  std::string out = "\"";
  char hex[12];
  while (!text.empty()) {
    char32_t cp = 0;
    std::size_t n = ValidSequence(text, &cp);
    if (n == 0) {
      cp = static_cast<unsigned char>(text[0]);
      n = 1;
    } else if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
      text.remove_prefix(1);
      continue;
    } else if ((cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xD7FF) ||
               (cp >= 0xE000 && cp <= 0xFFFD && cp != 0xFEFF) || cp >= 0x10000) {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
      continue;
    }
    std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(cp));
    out += hex;
    text.remove_prefix(n);
  }
  return out + "\"";
}

// The value after "name: ", "profile: " or "purpose: " on a line of its own.
bool mutateConfigValue(std::string& in, const EvidenceInput& parts, Rng& rng, std::size_t maxSize) {
  std::vector<Span> values;
  const std::string_view cfg = parts.config;
  for (std::size_t line = 0; line < cfg.size();) {
    const std::size_t end = std::min(cfg.find('\n', line), cfg.size());
    const std::string_view text = cfg.substr(line, end - line);
    for (std::string_view key : {"name: ", "profile: ", "purpose: "}) {
      const std::size_t at = text.find(key);
      if (at == std::string_view::npos) continue;
      const std::string_view before = text.substr(0, at);
      // Accepts a key only after indentation or list dashes. In "  - name: core" the key is found
      // at 4 and the value starts at 10; a key inside other text is passed over.
      if (before.find_first_not_of(" -") != std::string_view::npos) continue;
      values.push_back({line + at + key.size(), end});
      break;
    }
    line = end + 1;
  }
  if (values.empty()) return false;
  const Span s = values[rng() % values.size()];
  std::string value(cfg.substr(s.start, s.end - s.start));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  const std::string quoted = quoteYaml(mutateText(value, 128));
  if (in.size() - (s.end - s.start) + quoted.size() > maxSize) return false;
  // The configuration starts at offset 0 of the input, so its spans need no base.
  in.replace(s.start, s.end - s.start, quoted);
  return true;
}

// ---- Commit ids and e-mails ----

bool mutateCommitField(std::string& in, const EvidenceInput& parts, Rng& rng, std::size_t maxSize) {
  // Without a history section the view has no data pointer to measure an offset from, so this test
  // must come first.
  if (!parts.gitFlag) return false;
  const std::size_t base = static_cast<std::size_t>(parts.git.data() - in.data());
  std::vector<Span> fields;
  std::size_t line = 0;
  for (bool head = true; line < parts.git.size(); head = false) {
    const std::size_t end = std::min(parts.git.find('\n', line), parts.git.size());
    const std::size_t tab1 = parts.git.find('\t', line);
    // The first line is one field as a whole. Later lines offer their first two tab-separated
    // columns, and a line without a tab offers nothing.
    if (head) {
      fields.push_back({line, end});
    } else if (tab1 < end) {
      fields.push_back({line, tab1});
      fields.push_back({tab1 + 1, std::min(parts.git.find('\t', tab1 + 1), end)});
    }
    line = end + 1;
  }
  if (fields.empty()) return false;
  const Span s = fields[rng() % fields.size()];
  std::string value = mutateText(parts.git.substr(s.start, s.end - s.start), 96);
  // Tabs and newlines separate the fields and lines here, so a mutated value must not bring in new
  // ones.
  for (char& c : value) {
    if (c == '\t' || c == '\n') c = ' ';
  }
  if (in.size() - (s.end - s.start) + value.size() > maxSize) return false;
  in.replace(base + s.start, s.end - s.start, value);
  return true;
}

}  // namespace

std::size_t MutateEvidenceInput(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed) {
  Rng rng(seed);
  std::string in(reinterpret_cast<const char*>(data), size);
  const EvidenceInput parts = SplitEvidenceInput(in);
  bool changed = false;
  // Out of ten draws, three go straight to libFuzzer, two to the configuration, one to the history
  // and four to the extract.
  switch (rng() % 10) {
    case 0:
    case 1:
    case 2:
      break;
    case 3:
    case 4:
      changed = mutateConfigValue(in, parts, rng, maxSize);
      break;
    case 5:
      changed = mutateCommitField(in, parts, rng, maxSize);
      break;
    default:
      changed = mutateExtractCell(in, parts, rng, maxSize);
      break;
  }
  if (!changed) return LLVMFuzzerMutate(data, size, maxSize);
  // Fits the caller's buffer because each helper refuses a result larger than maxSize.
  std::memcpy(data, in.data(), in.size());
  return in.size();
}

}  // namespace tallowmere::fuzz
