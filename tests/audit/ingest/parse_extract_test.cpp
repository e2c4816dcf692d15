/*
 * Checks ParseExtract on whole inputs: the choice of delimiter, byte order mark, line endings,
 * header, shape of rows, metadata, and the checks made once all rows are read. The input mostly
 * comes from ExtractBuilder, which writes a header, the rows added and its own metadata rows after
 * them; some tests put raw bytes before or after that text. Many cases hold two faults at once to
 * fix which one is reported, so moving a check inside the parser can change the expected messages.
 */
#include "audit/ingest/parse_extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "audit/ingest/parse_time.h"
#include "extract_builder.h"
#include "support/error_text.h"
#include "support/zones.h"

namespace tallowmere::audit {
namespace {

using testing::ExtractBuilder;
using testing::KnownColumns;
using tallowmere::testing::ErrorText;
using tallowmere::testing::kNoError;
using tallowmere::testing::ParisZone;

Config paris() {
  Config c;
  c.SystemTimezone = "Europe/Paris";
  return c;
}

std::string errorOf(std::string_view bytes) { return ErrorText(ParseExtract(bytes, paris())); }

base::Instant at(std::string_view text) { return *parseTime(text, ParisZone()); }

const std::vector<std::string> kColumns = KnownColumns();

// Takes the list by value, so kColumns stays whole and calls can be nested to drop several
// columns.
std::vector<std::string> without(std::vector<std::string> cols, const std::string& name) {
  std::erase(cols, name);
  return cols;
}

TEST(ParseExtract, ReadsACompleteExtract) {
  ExtractBuilder b;
  b.Receiver().Sysval("QAUDCTL", "*AUDLVL *OBJAUD").Objaudit("ordlib", "ordent", "*pgm", "*CHANGE")
      .Inventory("ordlib", "+5").Event().Meta("extra_key", " kept ");
  auto r = ParseExtract(b.Build(), paris());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->Events.size(), 1u);
  EXPECT_EQ(r->Coverage.Window.Start, at("2025-03-03 00:00:00"));
  EXPECT_EQ(r->Coverage.Window.End, at("2025-03-04 00:00:00"));
  EXPECT_EQ(r->Coverage.ObservedAt, at("2025-03-04 01:00:00"));
  EXPECT_EQ(r->Coverage.Window.Start.zone(), ParisZone());
  EXPECT_EQ(r->Coverage.Inventory, (std::map<std::string, std::int64_t>{{"ORDLIB", 5}}));
  EXPECT_EQ(r->Metadata.at("extra_key"), "kept");
  EXPECT_EQ(r->Metadata.at("event_count"), "1");
  EXPECT_EQ(r->Metadata.count("inventory_count"), 0u);
  // Eight keys that the builder writes by itself, plus extra_key. The inventory row goes to
  // Coverage.Inventory instead and adds nothing here.
  EXPECT_EQ(r->Metadata.size(), 9u);
  // Even a sound extract comes back with no gaps listed and Complete false, so a successful parse
  // alone says nothing about whether the coverage is complete.
  EXPECT_TRUE(r->Coverage.Gaps.empty());
  EXPECT_FALSE(r->Coverage.Complete);
}

// Every range told is one the parse never reads again: bytes there
// overwritten as soon as they are told (as if their memory went back) leave
// every event as it was read, and at the end the ranges cover the input. The
// rows read in two parts tell two ranges, the later one from where the
// earlier one ends, each rising. The progress counts the whole input, its
// byte order mark included.
TEST(ParseExtract, ReadsNothingInTheRangesItTells) {
  ExtractBuilder b;
  b.Receiver();
  constexpr int kEvents = 25000;  // a few mebibytes, so that several offsets are told
  for (int i = 0; i < kEvents; ++i) b.Event({{"object_name", "OBJ" + std::to_string(i)}});
  const std::string built = "\xEF\xBB\xBF" + b.SetMeta("event_count", std::to_string(kEvents)).Build();
  // SIZE_MAX keeps the rows in one part and 0 splits them in two. Each round needs a fresh copy of
  // the input, since the callback overwrites it.
  for (const std::size_t split : {SIZE_MAX, std::size_t{0}}) {
    std::string bytes = built;
    std::map<std::size_t, std::vector<std::size_t>> told;  // by where each part begins
    std::mutex guard;  // the later part tells from its own thread
    base::Progress progress;
    ParseOptions options;
    options.progress = &progress;
    // Both numbers count from the start of the input. A part always passes its own beginning and
    // an offset that moves on, so each call fills the whole range again, and anything read there
    // later would be X instead of data. The lock covers the map, which both parts write to.
    options.passed = [&](std::size_t from, std::size_t offset) {
      const std::lock_guard lock(guard);
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                'X');
      told[from].push_back(offset);
    };
    options.bytesToSplit = split;
    auto r = ParseExtract(bytes, paris(), options);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->Events.size(), static_cast<std::size_t>(kEvents));
    // By now the whole input is overwritten, so names that still pointed into it instead of
    // holding their own text would read as X.
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(r->Events[i].Object.Name, "OBJ" + std::to_string(i)) << i;
    ASSERT_EQ(told.size(), split == 0 ? 2u : 1u);
    std::size_t covered = 0;
    // The map goes through the parts by where they begin, so covered holds the end of the part
    // before. The first must begin at 0, and each must have told at least two offsets, or the
    // overwriting during the parse would go untested.
    for (const auto& [from, offsets] : told) {
      EXPECT_EQ(from, covered) << "a part begins where the one before ends";
      EXPECT_GE(offsets.size(), 2u) << from;
      EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end())) << from;
      covered = offsets.back();
    }
    EXPECT_EQ(covered, bytes.size());
    EXPECT_EQ(progress.Total(), bytes.size());
    EXPECT_EQ(progress.Done(), bytes.size());
  }
}

TEST(ParseExtract, ZoneThatCannotBeLoaded) {
  Config c;
  c.SystemTimezone = "Mars/Base";
  auto r = ParseExtract(ExtractBuilder().Build(), c);
  ASSERT_FALSE(r);
  // The fault lies in the configuration, not in the extract, so the message names the setting and
  // no line.
  EXPECT_EQ(r.error(), "system_timezone: unknown time zone Mars/Base");
}

TEST(ParseExtract, DelimiterFromTheFirstLine) {
  ExtractBuilder b;
  b.Event({{"program_name", "A,B"}});  // a comma in a cell of a semicolon file
  auto semi = ParseExtract(b.Build(';'), paris());
  ASSERT_TRUE(semi) << semi.error();
  EXPECT_EQ(semi->Events[0].Program.Name, "A,B");

  // 23 cells: 22 commas; an extra column with as many semicolons is a tie.
  auto cols = kColumns;
  // The 22 semicolons inside this one column name equal the 22 commas between the 23 names, and a
  // tie goes to the comma.
  cols.push_back(std::string(22, ';'));
  EXPECT_EQ(errorOf(ExtractBuilder().Columns(cols).Build()), kNoError);
  // One semicolon more: the header splits at semicolons into one long name
  // and the letters.
  cols.back().clear();
  // The letters a to w bring 23 semicolons against 22 commas. They also keep the resulting names
  // distinct: semicolons alone would make several empty names, and a duplicate column is reported
  // before a missing one.
  for (char letter = 'a'; letter <= 'w'; ++letter) cols.back() += std::string(";") + letter;
  EXPECT_EQ(errorOf(ExtractBuilder().Columns(cols).Build()),
            "line 1: missing column record_kind; re-run sql/tallowmere-extract.sql with headings");
}

TEST(ParseExtract, LeadingEmptyLineChoosesTheCommaAndShiftsLines) {
  ExtractBuilder b;
  b.Event({{"entry_type", "XX"}});
  EXPECT_EQ(errorOf("\n" + b.Build()), "line 3: column entry_type: unknown journal type");
  EXPECT_EQ(errorOf("\n" + b.Build(';')),
            "line 1: missing column record_kind; re-run sql/tallowmere-extract.sql with headings");
}

TEST(ParseExtract, ByteOrderMarkCountsForNothing) {
  ExtractBuilder b;
  EXPECT_EQ(errorOf("\xEF\xBB\xBF" + b.Build()), kNoError);
  EXPECT_EQ(errorOf("\xEF\xBB\xBF" + b.Build(';')), kNoError);
  b.Event({{"entry_type", "XX"}});
  EXPECT_EQ(errorOf("\xEF\xBB\xBF" + b.Build()), "line 2: column entry_type: unknown journal type");
  // Only at the very start: later it is data, here of the kind cell.
  EXPECT_EQ(errorOf(ExtractBuilder().Raw("\xEF\xBB\xBFmeta" + std::string(21, ',')).Build()),
            "line 2: column record_kind: unknown record kind \xEF\xBB\xBFmeta");
}

TEST(ParseExtract, CrLfFilesReadLikeLfFiles) {
  ExtractBuilder b;
  b.Event({{"remote_address", "a\r\nb"}}).Receiver();
  auto lf = ParseExtract(b.Build(','), paris());
  auto crlf = ParseExtract(b.Build(',', "\r\n"), paris());
  ASSERT_TRUE(lf) << lf.error();
  ASSERT_TRUE(crlf) << crlf.error();
  // A line break inside a quoted cell is normalised as well, so the carriage return is gone from
  // the value.
  EXPECT_EQ(crlf->Events[0].RemoteAddress, "a\nb");
  EXPECT_EQ(crlf->Events[0].Object.Name, lf->Events[0].Object.Name);
  EXPECT_EQ(crlf->Coverage.Receivers.size(), 1u);
}

TEST(ParseExtract, LineNumbersCountEmptyLinesAndBreaksInQuotedCells) {
  ExtractBuilder b;
  // A line with nothing but a carriage return is skipped as empty, unlike a line of blanks, which
  // RowFailures shows to be a row of one cell.
  b.Event({{"program_name", "two\nbreaks\nhere"}}).Raw("").Raw("\r").Event({{"entry_type", "XX"}});
  // Header 1, event 2-4, empty lines 5 and 6, bad event 7.
  EXPECT_EQ(errorOf(b.Build()), "line 7: column entry_type: unknown journal type");
  // The row's line is where its first cell begins, even if a later cell spans lines.
  ExtractBuilder c;
  c.Event({{"entry_type", "XX"}, {"program_name", "a\nb"}});
  EXPECT_EQ(errorOf(c.Build()), "line 2: column entry_type: unknown journal type");
}

TEST(ParseExtract, HeaderFailures) {
  struct Case {
    std::string input;
    std::string error;
  };
  const std::string eof = "line 1: header: EOF";
  auto header = [](const std::vector<std::string>& cols) {
    std::string s;
    for (std::size_t i = 0; i < cols.size(); ++i) s += (i ? "," : "") + cols[i];
    return s + "\n";
  };
  // Columns in the inner message count from 1: in record_kind,"x"y the stray quote is the 15th
  // character. Names are trimmed and lower-cased before the search for duplicates, so KEY and "
  // key" clash. When two columns are missing, one is named.
  const std::vector<Case> cases = {
      {"", eof},
      {"\xEF\xBB\xBF", eof},
      {"\n\r\n\n", eof},
      {"record_kind,\"x\"y\n", "line 1: header: parse error on line 1, column 15: extraneous or missing \" in quoted-field"},
      {"\nrecord_kind,x\"\n", "line 1: header: parse error on line 2, column 14: bare \" in non-quoted-field"},
      {"\"record_kind\n,x", "line 1: header: record on line 1; parse error on line 2, column 3: extraneous or missing \" in quoted-field"},
      {header(kColumns) + "", "line 1: column key: missing metadata script_version; incomplete export"},
      {" Record_Kind ,KEY,x, key\n", "line 1: duplicate column key"},
      {",record_kind,\n", "line 1: duplicate column "},
      {header(without(kColumns, "entry_type")),
       "line 1: missing column entry_type; re-run sql/tallowmere-extract.sql with headings"},
      {header(without(without(kColumns, "value"), "attach_ts")),
       "line 1: missing column attach_ts; re-run sql/tallowmere-extract.sql with headings"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.input), c.error) << c.input;
}

TEST(ParseExtract, HeaderNamesAreTrimmedAndLowerCased) {
  auto cols = kColumns;
  cols[0] = " Record_Kind ";
  cols[19] = "VALUE";
  // Inserted after the edits above, because it moves every later column by one and index 19 would
  // no longer be the value column. It also shows that cells are found by column name, not by a
  // fixed position.
  cols.insert(cols.begin() + 3, "note");  // unknown columns are carried, never read
  auto r = ParseExtract(ExtractBuilder().Columns(cols).Receiver({{"note", "x"}}).Event().Build(), paris());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->Coverage.Receivers.at(0).Status, "ONLINE");
  EXPECT_EQ(r->Events.at(0).Sequence, "1");
}

TEST(ParseExtract, OptionalColumnsMayBeAbsent) {
  auto cols = without(without(kColumns, "previous_library"), "previous_name");
  auto r = ParseExtract(ExtractBuilder().Columns(cols).Event({{"entry_type", "CO"}}).Build(), paris());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->Events[0].PreviousObject.Library, "");
  EXPECT_EQ(r->Events[0].PreviousObject.Type, "*PGM");
}

// The number of cells is checked before the kind, so a row of blanks fails for having one cell.
// The kind is trimmed but keeps its case, which is why Meta and EVENT are unknown.
TEST(ParseExtract, RowFailures) {
  const std::string wide(22, ',');    // 23 cells
  const std::string narrow(20, ',');  // 21 cells
  struct Case {
    std::string row;
    std::string error;
  };
  // Each row is the last line of a file whose header and metadata fill lines 1 to 9.
  const std::vector<Case> cases = {
      {"meta" + narrow, "line 10: column record_kind: expected 22 cells, got 21; truncated export"},
      {"meta" + wide, "line 10: column record_kind: expected 22 cells, got 23; truncated export"},
      {"   ", "line 10: column record_kind: expected 22 cells, got 1; truncated export"},
      {"Meta" + std::string(21, ','), "line 10: column record_kind: unknown record kind Meta"},
      {"EVENT" + std::string(21, ','), "line 10: column record_kind: unknown record kind EVENT"},
      {" " + std::string(21, ','), "line 10: column record_kind: unknown record kind "},
      // CSV faults name the column of the cell being read.
      {"event,Z\"C", "line 10: column entry_type: parse error on line 10, column 8: bare \" in non-quoted-field"},
      {"\"ev\"ent", "line 10: column record_kind: parse error on line 10, column 4: extraneous or missing \" in quoted-field"},
      {"event,ZC,\"2025\n-03\",x\"",
       "line 10: column sequence_number: record on line 10; parse error on line 11, column 7: bare \" in non-quoted-field"},
      {wide + "x\"", "line 10: column record_kind: parse error on line 10, column 24: bare \" in non-quoted-field"},
      {std::string(21, ',') + "\"x", "line 10: column previous_name: parse error on line 10, column 24: extraneous or missing \" in quoted-field"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(ExtractBuilder().Build() + c.row), c.error) << c.row;
}

TEST(ParseExtract, UnterminatedQuoteAtTheEndNamesTheLastLine) {
  const std::string file = ExtractBuilder().Build() + "meta,\"open\ncell\n";
  const auto lines = std::count(file.begin(), file.end(), '\n');
  // The open cell swallows everything to the end, final line break included. Both numbers come
  // from the count of breaks: the row begins on the last line but one, and "cell" with its break
  // fills five columns of the last, so the fault is at column 6.
  EXPECT_EQ(errorOf(file), "line " + std::to_string(lines - 1) + ": column entry_type: record on line " +
                               std::to_string(lines - 1) + "; parse error on line " + std::to_string(lines) +
                               ", column 6: extraneous or missing \" in quoted-field");
}

TEST(ParseExtract, MetaRows) {
  struct Case {
    ExtractBuilder b;
    std::string error;
  };
  std::vector<Case> cases;
  cases.push_back({ExtractBuilder().Inventory("ORDLIB", "-1"), "line 2: column value: invalid inventory_count"});
  cases.push_back({ExtractBuilder().Inventory("ORDLIB", "5.0"), "line 2: column value: invalid inventory_count"});
  cases.push_back({ExtractBuilder().Inventory("ORDLIB", ""), "line 2: column value: invalid inventory_count"});
  // One sign at most: a plus followed by a minus is no number, even of zero.
  cases.push_back({ExtractBuilder().Inventory("ORDLIB", "+-0"), "line 2: column value: invalid inventory_count"});
  // All digits, but beyond what a signed 64-bit integer holds, so it must fail rather than wrap.
  cases.push_back({ExtractBuilder().Inventory("ORDLIB", "99999999999999999999"), "line 2: column value: invalid inventory_count"});
  cases.push_back({ExtractBuilder().Inventory("prodlib", "1").Inventory(" PRODLIB ", "2"),
                   "line 3: column key: duplicate inventory_count"});
  cases.push_back({ExtractBuilder().Meta("release", ""), "line 8: column key: duplicate metadata release"});
  cases.push_back({ExtractBuilder().Meta("", "a").Meta(" ", "b"), "line 3: column key: duplicate metadata "});
  for (auto& c : cases) EXPECT_EQ(errorOf(c.b.Build()), c.error);

  // Metadata keys are compared with their case, so Release and release are two keys, while
  // inventory keys are upper-cased. A minus sign is accepted before zero.
  auto r = ParseExtract(ExtractBuilder().Meta("Release", "x").Inventory("", "0").Inventory("lib", "-0").Build(), paris());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->Metadata.at("Release"), "x");
  EXPECT_EQ(r->Metadata.at("release"), "7.5");
  EXPECT_EQ(r->Coverage.Inventory, (std::map<std::string, std::int64_t>{{"", 0}, {"LIB", 0}}));
}

TEST(ParseExtract, EndChecks) {
  struct Case {
    ExtractBuilder b;
    std::string error;
  };
  std::vector<Case> cases;
  auto missing = [](const char* key) {
    return std::string("line 1: column key: missing metadata ") + key + "; incomplete export";
  };
  cases.push_back({ExtractBuilder().DropMeta("ptf_level"), missing("ptf_level")});
  cases.push_back({ExtractBuilder().SetMeta("release", ""), missing("release")});
  // Missing metadata outranks a bad script version; table order among keys.
  cases.push_back({ExtractBuilder().SetMeta("script_version", "2").DropMeta("event_count"), missing("event_count")});
  cases.push_back({ExtractBuilder().DropMeta("event_count").DropMeta("window_end"), missing("window_end")});
  // Spellings such as 01 and 1.0 are refused along with 2, so a version must match as text.
  for (const char* v : {"1.0", "01", "2", "1 1"}) {
    cases.push_back({ExtractBuilder().SetMeta("script_version", v), "line 1: column value: unsupported script_version"});
  }
  cases.push_back({ExtractBuilder().SetMeta("script_version", "2").SetMeta("window_start", "x"),
                   "line 1: column value: unsupported script_version"});
  cases.push_back({ExtractBuilder().SetMeta("window_start", "x").SetMeta("window_end", "y"),
                   "line 1: column value: window_start: invalid timestamp \"x\"; expected ISO timestamp or Db2 timestamp"});
  cases.push_back({ExtractBuilder().SetMeta("window_start", "2024-03-31 02:30:00"),
                   "line 1: column value: window_start: nonexistent local time; supply an explicit UTC offset"});
  // An end equal to the start is refused, as the window would be empty. An unreadable window_end
  // gets this same text, whereas window_start and observed_at tell what is wrong with the time.
  cases.push_back({ExtractBuilder().SetMeta("window_end", "2025-03-03 00:00:00"), "line 1: column value: invalid window_end"});
  cases.push_back({ExtractBuilder().SetMeta("window_end", "tomorrow").SetMeta("observed_at", "x"),
                   "line 1: column value: invalid window_end"});
  cases.push_back({ExtractBuilder().SetMeta("observed_at", "2024-10-27 02:30:00").SetMeta("event_count", "9"),
                   "line 1: column value: observed_at: ambiguous local time; supply an explicit UTC offset"});
  const std::string mismatch = "line 1: column value: event_count mismatch; incomplete export";
  cases.push_back({ExtractBuilder().Event().Event().SetMeta("event_count", "3"), mismatch});
  cases.push_back({ExtractBuilder().Event().Event().SetMeta("event_count", "three"), mismatch});
  cases.push_back({ExtractBuilder().Event({{"entry_timestamp", "2025-03-04 00:00:00"}}).SetMeta("event_count", "0"),
                   mismatch});
  // Both events are outside, and the first in the file is named, with its sequence as written. Its
  // time equals the window end, which is not part of the window.
  cases.push_back({ExtractBuilder()
                       .Event({{"sequence_number", "0007"}, {"entry_timestamp", "2025-03-04 00:00:00"}})
                       .Event({{"entry_timestamp", "2025-03-02 23:59:59"}}),
                   "line 1: column entry_timestamp: event 0007 outside window"});
  // In Paris this is 23:59:59.999 on 2 March, a millisecond before the window opens.
  cases.push_back({ExtractBuilder().Event().Event({{"sequence_number", "8"}, {"entry_timestamp", "2025-03-02T22:59:59.999Z"}}),
                   "line 1: column entry_timestamp: event 8 outside window"});
  // A bad row is reported before anything the end checks would find.
  cases.push_back({ExtractBuilder().DropMeta("script_version").Event({{"entry_type", "X"}}),
                   "line 2: column entry_type: unknown journal type"});
  for (auto& c : cases) EXPECT_EQ(errorOf(c.b.Build()), c.error);

  // The count is compared as a number, so "+0" matches a file without events.
  EXPECT_EQ(errorOf(ExtractBuilder().SetMeta("event_count", "+0").Build()), kNoError);
  // Exactly at the window start is inside, in any spelling of that instant.
  EXPECT_EQ(errorOf(ExtractBuilder()
                        .Event({{"entry_timestamp", "2025-03-03 00:00:00"}})
                        .Event({{"entry_timestamp", "2025-03-02T23:00:00Z"}})
                        .Event({{"entry_timestamp", "2025-03-03-23.59.59.999999999"}})
                        .Build()),
            kNoError);
}

TEST(ParseExtract, OnlyTheHeaderMissesTheScriptVersion) {
  ExtractBuilder b;
  // With all eight of the builder's metadata rows dropped, nothing but the header is left, and the
  // first key the parser looks for is the one reported.
  for (const char* k : {"script_version", "window_start", "window_end", "observed_at", "system_name", "release",
                        "ptf_level", "event_count"}) {
    b.DropMeta(k);
  }
  EXPECT_EQ(errorOf(b.Build()), "line 1: column key: missing metadata script_version; incomplete export");
}

}  // namespace
}  // namespace tallowmere::audit
