// The text of the progress line: how far each stage is, in its unit, and a
// line that never fills the terminal.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace tallowmere::cli {
namespace {

using Counts = Stage::Counts;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

TEST(ProgressTextTest, SaysHowFarEachStageIsInItsUnit) {
  struct Case {
    std::vector<StageState> underway;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"reading the configuration", Counts::Nothing, 0, 0}}, "reading the configuration"},
      // Rounded down: 100% only once everything is done.
      {{{"reading the extract", Counts::Bytes, 0, 1000}}, "reading the extract 0%"},
      {{{"reading the extract", Counts::Bytes, 999, 1000}}, "reading the extract 99%"},
      {{{"reading the extract", Counts::Bytes, 1000, 1000}}, "reading the extract 100%"},
      {{{"reading the extract", Counts::Bytes, 1200, 1000}}, "reading the extract 100%"},
      // A total too large to multiply by a hundred in 64 bits.
      {{{"reading the extract", Counts::Bytes, std::uint64_t{1} << 62, std::uint64_t{1} << 63}},
       "reading the extract 50%"},
      // No total: whole MiB, and nothing before the first.
      {{{"writing the files", Counts::Bytes, kMiB - 1, 0}}, "writing the files"},
      {{{"writing the files", Counts::Bytes, 120 * kMiB + kMiB / 2, 0}}, "writing the files 120 MiB"},
      {{{"reading the history", Counts::Commits, 0, 0}}, "reading the history"},
      {{{"reading the history", Counts::Commits, 999, 0}}, "reading the history 999 commits"},
      {{{"reading the history", Counts::Commits, 12345, 50000}}, "reading the history 12,345 of 50,000 commits"},
      {{{"reading the history", Counts::Commits, 1234567, 0}}, "reading the history 1,234,567 commits"},
      {{{"reading the history", Counts::Commits, 100, 50000}, {"reading the extract", Counts::Bytes, 42, 100}},
       "reading the history 100 of 50,000 commits, reading the extract 42%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.underway, 200), c.text) << c.text;
}

TEST(ProgressTextTest, StaysShorterThanTheTerminalAndEightyColumns) {
  const std::vector<StageState> both = {{"reading the history", Counts::Commits, 12345678, 12345678},
                                        {"reading the extract", Counts::Bytes, 1, 2}};
  const std::string whole = "reading the history 12,345,678 of 12,345,678 commits, reading the extract 50%";
  EXPECT_EQ(ProgressText(both, 200), whole.substr(0, 79));
  EXPECT_EQ(ProgressText(both, 80), whole.substr(0, 79));
  EXPECT_EQ(ProgressText(both, 30), whole.substr(0, 29));
  EXPECT_EQ(ProgressText(both, 1), "");
}

}  // namespace
}  // namespace tallowmere::cli
