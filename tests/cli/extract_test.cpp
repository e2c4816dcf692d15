// Report runs whose extract is read end to end: the example passes in every
// spelling the reader accepts, and a damaged export ends the run with one
// line naming the extract, its line and its column.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_cli.h"
#include "support/text_edit.h"

namespace tallowmere::testing {
namespace {

struct Outcome {
  RunResult result;
  std::string extract;
  bool wroteOut = false;
};

Outcome runWith(const std::string& extractBytes) {
  TempDir dir;
  Outcome run;
  run.extract = dir.Write("extract.csv", extractBytes);
  const std::string config = dir.Write("tallowmere.yaml", ReadSourceFile("examples/minimal/tallowmere.yaml"));
  const std::string out = (dir.path() / "out").string();
  run.result = RunCli({"report", "--extract", run.extract, "--config", config, "--out", out});
  run.wroteOut = std::filesystem::exists(out);
  return run;
}

TEST(ExtractRun, ExampleInEveryAcceptedSpelling) {
  const std::string example = ReadSourceFile("examples/minimal/extract.csv");
  ASSERT_FALSE(example.empty());
  std::string notExported;
  for (const char* key : {"entries_without_object", "entries_pending", "entries_rolled_back",
                          "entries_not_object_change", "entries_unknown_subtype"}) {
    notExported += std::string("meta,,,,,,,,,,,,,,,,,,") + key + ",3,,\n";
  }
  const std::vector<std::pair<const char*, std::string>> variants = {
      {"as shipped", example},
      {"semicolons", ReplaceAll(example, ",", ";")},
      {"byte-order mark and CR LF", "\xEF\xBB\xBF" + ReplaceAll(example, "\n", "\r\n")},
      {"no final line end", example.substr(0, example.size() - 1)},
      // The IBM i guide has the export count every journal entry it leaves
      // out under a metadata key of its own; those keys change nothing.
      {"counts of entries not exported", ReplaceOnce(example, "event_count,13,,\n",
                                                     "event_count,13,,\n" + notExported)},
  };
  for (const auto& [name, bytes] : variants) {
    const Outcome run = runWith(bytes);
    EXPECT_EQ(run.result.status, 0) << name << ": " << run.result.err;
    EXPECT_EQ(run.result.err, "") << name;
    EXPECT_NE(run.result.out.find("6 findings need explanation"), std::string::npos) << name << ": " << run.result.out;
    EXPECT_TRUE(run.wroteOut) << name;
  }
}

TEST(ExtractRun, DamagedExportEndsTheRun) {
  const std::string example = ReadSourceFile("examples/minimal/extract.csv");
  const std::string lastEvent = "event,OR,2025-03-03-22.30.00.000000,7,";
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty file", "", "line 1: header: EOF"},
      // The first row, taken for the header, has empty names.
      {"header without headings", example.substr(example.find('\n') + 1),
       "line 1: duplicate column "},
      {"truncated last row", example.substr(0, example.size() - 4),
       "line 37: column record_kind: expected 22 cells, got 19; truncated export"},
      {"bad timestamp", ReplaceOnce(example, "2025-03-03 10:05:44", "2025-03-03 10:05"),
       "line 29: column entry_timestamp: invalid timestamp \"2025-03-03 10:05\"; expected ISO timestamp or Db2 "
       "timestamp"},
      {"quote left open", ReplaceOnce(example, "\"203.0.113.77\"", "\"203.0.113.77"),
       "line 35: column remote_address: record on line 35; parse error on line 37, column 153: extraneous or missing "
       "\" in quoted-field"},
      {"event after the window", ReplaceOnce(example, lastEvent, "event,OR,2025-03-04-00.00.00.000000,7,"),
       "line 1: column entry_timestamp: event 7 outside window"},
      {"event count", ReplaceOnce(example, "event_count,13", "event_count,12"),
       "line 1: column value: event_count mismatch; incomplete export"},
      {"missing release", ReplaceOnce(example, "release,7.5", "release,"),
       "line 1: column key: missing metadata release; incomplete export"},
  };
  for (const auto& c : cases) {
    const Outcome run = runWith(c.bytes);
    EXPECT_EQ(run.result.status, 2) << c.name;
    EXPECT_EQ(run.result.out, "") << c.name;
    EXPECT_EQ(run.result.err, "error: " + run.extract + " " + c.message + "\n") << c.name;
    EXPECT_FALSE(run.wroteOut) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere::testing
