/*
 * Collects rows as maps from column name to cell text and turns them into one delimited text only
 * when Build is called. The methods that add a typical row fill in defaults, lay the caller's
 * overrides on top and pass the result to a common row method, and each returns the builder so
 * that calls can be chained. Since nothing is rendered earlier, columns and metadata may be
 * changed before or after rows are added. Build changes nothing, so one builder can be written out
 * with several delimiters or line ends.
 */
#pragma once

// Builds extract files for tests from rows given by column name. Rows appear
// in the order added, from line 2 on; the standard metadata rows follow them,
// with event_count counted from the event rows unless set.
#include <cctype>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audit/ingest/columns.h"

namespace tallowmere::audit::testing {

using Cells = std::map<std::string, std::string>;

// The reader's own column names in its order: the required ones, then the
// two optional ones.
inline std::vector<std::string> KnownColumns() {
  std::vector<std::string> columns;
  // The cast relies on the enumerators running from 0 to kKnownColumns - 1 without a gap.
  for (std::size_t c = 0; c < kKnownColumns; ++c) columns.emplace_back(ColumnName(static_cast<Col>(c)));
  return columns;
}

class ExtractBuilder {
 public:
  ExtractBuilder() {
    columns_ = KnownColumns();
    // The empty event_count is a placeholder that Build replaces with the number of events.
    meta_ = {{"script_version", "1"},
             {"window_start", "2025-03-03 00:00:00"},
             {"window_end", "2025-03-04 00:00:00"},
             {"observed_at", "2025-03-04 01:00:00"},
             {"system_name", "PRODSYS1"},
             {"release", "7.5"},
             {"ptf_level", "SF99750 lvl 12"},
             {"event_count", ""}};
  }

  // Replaces the header, spelled as given. A cell whose column is not listed is left out of the
  // text without notice.
  ExtractBuilder& Columns(std::vector<std::string> columns) {
    columns_ = std::move(columns);
    return *this;
  }
  // An event with defaults that pass every check; the sequence number counts up.
  ExtractBuilder& Event(const Cells& overrides = {}) {
    // The first event gets "1". The counter moves on even when the caller overrides
    // sequence_number.
    Cells c = {{"record_kind", "event"},
               {"entry_type", "ZC"},
               {"entry_timestamp", "2025-03-03 10:00:00"},
               {"sequence_number", std::to_string(++sequence_)},
               {"user_name", "DEVJOE"},
               {"qualified_job_name", "123456/DEVJOE/QPADEV0001"},
               {"job_user", "DEVJOE"},
               {"program_library", "QSYS"},
               {"program_name", "QCMD"},
               {"remote_address", "10.0.0.1"},
               {"system_name", "PRODSYS1"},
               {"object_library", "ORDLIB"},
               {"object_name", "ORDENT"},
               {"object_type", "*PGM"},
               {"receiver_library", "AUDLIB"},
               {"receiver_name", "AUDRCV0001"}};
    for (const auto& [k, v] : overrides) c[k] = v;
    // Counts calls of this method, whatever record_kind the overrides set. An event row added
    // through Row is not counted.
    ++events_;
    return Row(c);
  }
  ExtractBuilder& Receiver(const Cells& overrides = {}) {
    Cells c = {{"record_kind", "receiver"},
               {"receiver_library", "AUDLIB"},
               {"receiver_name", "AUDRCV0001"},
               {"value", "ONLINE"},
               {"attach_ts", "2025-03-02 00:00:00"},
               {"detach_ts", "2025-03-05 00:00:00"}};
    for (const auto& [k, v] : overrides) c[k] = v;
    return Row(c);
  }
  ExtractBuilder& Sysval(const std::string& key, const std::string& value) {
    return Row({{"record_kind", "sysval"}, {"key", key}, {"value", value}});
  }
  ExtractBuilder& Objaudit(const std::string& lib, const std::string& name, const std::string& type,
                           const std::string& value) {
    return Row({{"record_kind", "objaudit"},
                {"object_library", lib},
                {"object_name", name},
                {"object_type", type},
                {"value", value}});
  }
  ExtractBuilder& Meta(const std::string& key, const std::string& value) {
    return Row({{"record_kind", "meta"}, {"key", key}, {"value", value}});
  }
  ExtractBuilder& Inventory(const std::string& lib, const std::string& count) {
    return Row({{"record_kind", "meta"}, {"key", "inventory_count"}, {"object_library", lib}, {"value", count}});
  }
  // Keys must be lower-case and free of outer blanks, because Build looks cells up by the
  // normalized header name.
  ExtractBuilder& Row(const Cells& cells) {
    rows_.push_back(cells);
    return *this;
  }
  // A line written as it stands.
  ExtractBuilder& Raw(const std::string& line) {
    // The marker key tells Build to write the line without splitting or quoting it.
    rows_.push_back({{"\x01raw", line}});
    return *this;
  }
  // Sets a standard metadata value; an empty value is written as an empty cell.
  ExtractBuilder& SetMeta(const std::string& key, const std::string& value) {
    for (auto& [k, v] : meta_) {
      // An explicit empty value is stored as a marker, since a plain empty event_count would be
      // filled with the count. A key that is not in the list, or was dropped, is not added.
      if (k == key) v = value.empty() ? std::string("\x01empty") : value;
    }
    return *this;
  }
  ExtractBuilder& DropMeta(const std::string& key) {
    std::erase_if(meta_, [&](const auto& kv) { return kv.first == key; });
    return *this;
  }

  std::string Build(char delimiter = ',', const std::string& eol = "\n") const {
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += delimiter;
        out += quoted(cells[i], delimiter);
      }
      out += eol;
    };
    line(columns_);
    auto rowCells = [&](const Cells& c) {
      std::vector<std::string> cells;
      for (const auto& col : columns_) {
        // Looking up the normalized name lets a test write a header such as " Key " and still fill
        // the column from "key". A cell that was not given becomes an empty one.
        auto it = c.find(normal(col));
        cells.push_back(it == c.end() ? "" : it->second);
      }
      return cells;
    };
    for (const auto& r : rows_) {
      if (auto raw = r.find("\x01raw"); raw != r.end()) {
        out += raw->second + eol;
        continue;
      }
      line(rowCells(r));
    }
    for (const auto& [k, v] : meta_) {
      std::string value = v;
      // Counted here and not in the constructor, so events added at any time before this call are
      // included. After three Event calls an unset event_count is written as 3.
      if (k == "event_count" && v.empty()) value = std::to_string(events_);
      // Must follow the count above: cleared earlier, an explicit empty value would look unset.
      if (value == "\x01empty") value.clear();
      line(rowCells({{"record_kind", "meta"}, {"key", k}, {"value", value}}));
    }
    return out;
  }

 private:
  // Header names as the reader matches them (ASCII is enough for tests).
  static std::string normal(const std::string& name) {
    const auto b = name.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::string n = name.substr(b, name.find_last_not_of(" \t") - b + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F can have as plain char.
    for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return n;
  }
  static std::string quoted(const std::string& cell, char delimiter) {
    // Quotes only where the chosen delimiter, a quote or a line break calls for it: "a,b" stays
    // bare under ';' but is quoted under ','. A quote inside is doubled, so a"b is written as
    // "a""b".
    if (cell.find_first_of(std::string("\"\r\n") + delimiter) == std::string::npos) return cell;
    std::string q = "\"";
    for (char ch : cell) {
      if (ch == '"') q += '"';
      q += ch;
    }
    return q + "\"";
  }

  std::vector<std::string> columns_;
  std::vector<Cells> rows_;
  // Pairs in a vector keep the metadata rows in the order listed, where a map would sort them by
  // key.
  std::vector<std::pair<std::string, std::string>> meta_;
  int sequence_ = 0;
  int events_ = 0;
};

}  // namespace tallowmere::audit::testing
