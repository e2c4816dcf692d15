#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tallowmere::audit {

// The columns the reader knows, the 20 required ones first in the order in
// which their absence is reported, then the two optional ones.
enum class Col : std::size_t {
  RecordKind,
  EntryType,
  EntryTimestamp,
  SequenceNumber,
  UserName,
  QualifiedJobName,
  JobUser,
  ProgramLibrary,
  ProgramName,
  RemoteAddress,
  SystemName,
  ObjectLibrary,
  ObjectName,
  ObjectType,
  ReceiverLibrary,
  ReceiverName,
  AttachTs,
  DetachTs,
  Key,
  Value,
  PreviousLibrary,
  PreviousName,
};

inline constexpr std::size_t kRequiredColumns = 20;
inline constexpr std::size_t kKnownColumns = 22;

// The column's name as it stands in the header (after normalisation) and in
// messages.
std::string_view ColumnName(Col c);

// The header read into a map from known column to position, with every
// header name normalised (trimmed, lower-cased) for messages.
struct Header {
  std::vector<std::string> names;
  std::array<std::ptrdiff_t, kKnownColumns> position{};  // -1 when absent

  // Rejects a repeated name and then a missing required column, with the
  // header's messages.
  static base::Result<Header> Read(std::span<const std::string_view> cells);

  // The name of the cell at index i, as a CSV fault on a row names it; a
  // position beyond the header is blamed on record_kind.
  std::string_view NameAt(std::size_t i) const;
};

// One row handed to a handler: its cells, the header and its line number.
struct Row {
  std::span<const std::string_view> cells;
  const Header& header;
  std::int64_t line;

  // The cell of a known column with the white space around it removed;
  // empty when the header lacks the column.
  std::string_view Cell(Col c) const;
};

// "line %d: column %s: %s".
base::Error RowError(std::int64_t line, std::string_view column, std::string_view detail);
inline base::Error RowError(const Row& row, Col c, std::string_view detail) {
  return RowError(row.line, ColumnName(c), detail);
}

}  // namespace tallowmere::audit
