/*
 * Maps a CSV header to column positions and hands out a row's cells by known column. Header::Read
 * normalises the names, refuses repeats and missing required columns, and records where each known
 * column stands. Row::Cell goes through that map, so columns may come in any order. RowError words
 * a fault found in a row.
 */
#include "audit/ingest/columns.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "base/text.h"

namespace tallowmere::audit {

namespace {

// Indexed by Col, so the order must match the enum: Col::AttachTs is 16, and so is attach_ts here.
constexpr std::array<std::string_view, kKnownColumns> kNames = {
    "record_kind",     "entry_type",      "entry_timestamp",  "sequence_number", "user_name",
    "qualified_job_name", "job_user",     "program_library",  "program_name",    "remote_address",
    "system_name",     "object_library",  "object_name",      "object_type",     "receiver_library",
    "receiver_name",   "attach_ts",       "detach_ts",        "key",             "value",
    "previous_library", "previous_name",
};

}  // namespace

std::string_view ColumnName(Col c) { return kNames[static_cast<std::size_t>(c)]; }

base::Result<Header> Header::Read(std::span<const std::string_view> cells) {
  Header h;
  h.position.fill(-1);
  h.names.reserve(cells.size());
  for (std::string_view cell : cells) h.names.push_back(base::ToLower(base::TrimSpace(cell)));

  // The second occurrence, in header order, is the one reported.
  std::unordered_set<std::string_view> seen;
  for (const std::string& name : h.names) {
    if (!seen.insert(name).second) return base::Fail("line 1: duplicate column " + name);
  }

  // Names not in kNames are passed over without an error. A header of key,foo,value sets
  // position[18] to 0 and position[19] to 2.
  for (std::size_t i = 0; i < h.names.size(); ++i) {
    const auto known = std::find(kNames.begin(), kNames.end(), h.names[i]);
    if (known != kNames.end()) h.position[static_cast<std::size_t>(known - kNames.begin())] = static_cast<std::ptrdiff_t>(i);
  }
  // The optional columns come after the required ones and may stay at -1, for which Cell returns
  // an empty view.
  for (std::size_t c = 0; c < kRequiredColumns; ++c) {
    if (h.position[c] < 0) {
      return base::Fail(fmt::format("line 1: missing column {}; re-run sql/tallowmere-extract.sql with headings",
                                    kNames[c]));
    }
  }
  return h;
}

std::string_view Header::NameAt(std::size_t i) const {
  return i < names.size() ? std::string_view(names[i]) : ColumnName(Col::RecordKind);
}

std::string_view Row::Cell(Col c) const {
  const std::ptrdiff_t p = header.position[static_cast<std::size_t>(c)];
  if (p < 0) return {};
  // The row must reach position p, which is not checked here.
  const std::string_view cell = cells[static_cast<std::size_t>(p)];
  // Most cells begin and end with a printable ASCII character and have
  // nothing to trim; only the others need the full Unicode test.
  const auto plain = [](char ch) { return static_cast<unsigned char>(ch) > 0x20 && static_cast<unsigned char>(ch) < 0x80; };
  if (cell.empty() || (plain(cell.front()) && plain(cell.back()))) return cell;
  // Most of the others are fixed-width fields padded with blanks.
  std::string_view s = cell;
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  // A cell of blanks only leaves here as empty; one with a tab or a non-ASCII byte at an end goes
  // on to TrimSpace.
  if (s.empty() || (plain(s.front()) && plain(s.back()))) return s;
  return base::TrimSpace(s);
}

base::Error RowError(std::int64_t line, std::string_view column, std::string_view detail) {
  return base::Fail(fmt::format("line {}: column {}: {}", line, column, detail));
}

}  // namespace tallowmere::audit
