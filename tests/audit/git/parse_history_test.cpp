// The history-output parser, the committer-date reader and the tree-entry
// reader on their own, with output no real git would give.
#include "audit/git/parse_history.h"

#include <gtest/gtest.h>

#include "audit/git/commit_time.h"
#include "audit/git/tree_entry.h"
#include "support/text_edit.h"
#include "support/zones.h"

namespace tallowmere::audit {
namespace {

using tallowmere::testing::WithNuls;

// The output handed over in pieces of `piece` bytes, as a pipe may cut it,
// with what the parser left handed back each time with the next piece.
base::Result<std::vector<Commit>> parseInPieces(std::string_view out, std::size_t piece,
                                                std::vector<std::string>* parents = nullptr) {
  // The parser is built on this vector and adds to it while pieces are consumed, so the vector is
  // declared first and outlives the parser. A failure at any piece returns the error alone,
  // without the commits read before it.
  std::vector<Commit> commits;
  HistoryParser parser(commits, [&](std::string_view p) {
    if (parents != nullptr) parents->emplace_back(p);
  });
  std::string buffer;
  // A `piece` of 0 would never advance, so callers start at 1. The last piece may be shorter,
  // since substr stops at the end of the text. Empty output skips the loop and goes straight to
  // Finish.
  for (std::size_t pos = 0; pos < out.size(); pos += piece) {
    buffer.append(out.substr(pos, piece));
    auto used = parser.Consume(buffer);
    if (!used) return std::move(used).takeError();
    // Consume reports how many bytes it is done with. Only those are dropped, so a field cut in
    // two stays at the front of the buffer and is completed by the next append.
    buffer.erase(0, *used);
  }
  // Whatever is still in the buffer has no more input coming, so Finish must decide whether it is
  // a valid last field or a truncated record.
  if (auto s = parser.Finish(buffer); !s) return std::move(s).takeError();
  return commits;
}

TEST(ParseHistory, RecordsStatusesAndPaths) {
  // Two commits as the log prints them, "|" standing for NUL: the first
  // status after a header carries the line feed.
  const std::string out =
      WithNuls("|c2| Dev@X.COM |2024-01-02T03:04:05+02:00|c1 c0|\nM|a b|D|\xC3\xA9\n.txt|"
        "|c1|\xC3\x89L\xC3\x89@x.org|2024-01-01T00:00:00.5Z|c0||c0|r@x|2023-12-31T23:59:59-00:30||");
  auto got = parseHistory(out);
  ASSERT_TRUE(got.ok()) << got.error();
  ASSERT_EQ(got->commits.size(), 3u);
  const Commit& c2 = got->commits[0];
  EXPECT_EQ(c2.Hash, "c2");
  EXPECT_EQ(c2.AuthorEmail, " dev@x.com ");  // lower-cased, not trimmed
  // The "D" between the two paths has no line feed, and a deleted path is listed just like a
  // modified one. The line feed inside the second name belongs to the path and must survive.
  EXPECT_EQ(c2.Paths, (std::vector<std::string>{"a b", "\xC3\xA9\n.txt"}));
  EXPECT_EQ(base::FormatRfc3339(c2.Timestamp, true), "2024-01-02T03:04:05+02:00");
  EXPECT_EQ(parentIds(got->parents[0]), (std::vector<std::string_view>{"c1", "c0"}));
  EXPECT_FALSE(c2.AuthorAmbiguous);  // merges are marked when reduced

  // Lower-casing reaches beyond ASCII: the bytes C3 89 become C3 A9.
  EXPECT_EQ(got->commits[1].AuthorEmail, "\xC3\xA9l\xC3\xA9@x.org");
  // After the parent field "c0" comes an empty field, which opens the next header at once, so this
  // commit has no path records.
  EXPECT_TRUE(got->commits[1].Paths.empty());
  EXPECT_EQ(base::FormatRfc3339(got->commits[1].Timestamp, true), "2024-01-01T00:00:00.5Z");
  // Parents are kept beside the commits under the same index. The root's parent field is present
  // but empty.
  EXPECT_TRUE(parentIds(got->parents[2]).empty());  // root
  EXPECT_EQ(base::FormatRfc3339(got->commits[2].Timestamp, true), "2023-12-31T23:59:59-00:30");
}

TEST(ParseHistory, ParentIdsSplitAtRunsOfWhiteSpace) {
  EXPECT_TRUE(parentIds("").empty());
  EXPECT_TRUE(parentIds(" \t").empty());
  EXPECT_EQ(parentIds(" a  b\tc "), (std::vector<std::string_view>{"a", "b", "c"}));
  // U+00A0 and U+3000 split as well as ASCII blanks do. The literal is broken up because "b" and
  // "c" are hex digits and would otherwise be taken into the escape before them.
  EXPECT_EQ(parentIds("a\xC2\xA0"
                      "b\xE3\x80\x80"
                      "c"),
            (std::vector<std::string_view>{"a", "b", "c"}));
}

TEST(ParseHistory, AcceptsEveryGitStatusLetterAndEmptyOutput) {
  for (const char* status : {"A", "M", "D", "T", "U", "X", "B", "\nA", "\nB"}) {
    // The header ends with an empty parent field, so the status is the very next field. It is
    // accepted there both with and without the leading line feed.
    auto got = parseHistory(WithNuls("|h|e|2024-01-01T00:00:00Z||") + status + WithNuls("|p|"));
    ASSERT_TRUE(got.ok()) << status << ": " << got.error();
    EXPECT_EQ(got->commits.at(0).Paths, std::vector<std::string>{"p"});
  }
  auto empty = parseHistory("");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->commits.empty());
}

TEST(ParseHistory, Errors) {
  // A complete header of a root commit. What a case appends to it is therefore read as path
  // records, while cases without it fail in the header or before any commit has begun.
  const std::string head = WithNuls("|h|e|2024-01-01T00:00:00Z||");
  struct Case {
    std::string out;
    std::string error;
  };
  // At most one leading line feed is taken off a status: "\n\nM" leaves "\nM", which is refused
  // and shown escaped. A header that stops before its parent field is truncated, whereas a status
  // with no path after it is an invalid path record.
  const std::vector<Case> cases = {
      {WithNuls("|"), "truncated local Git commit"},
      {WithNuls("|h|e|2024-01-01T00:00:00Z"), "truncated local Git commit"},
      {head + WithNuls("\nM|p||h2|e|"), "truncated local Git commit"},
      {WithNuls("|h|e|2024-01-01 00:00:00Z||"),
       "local Git committer timestamp: parsing time \"2024-01-01 00:00:00Z\" as RFC 3339"},
      {WithNuls("M|p|"), "invalid local Git path record"},
      {head + "\nM", "invalid local Git path record"},
      {head + WithNuls("\nMM|p|"), "unexpected local Git status \"MM\""},
      {head + WithNuls("\nR|p|"), "unexpected local Git status \"R\""},
      {head + WithNuls("R100|p|"), "unexpected local Git status \"R100\""},
      {head + WithNuls("\n\nM|p|"), "unexpected local Git status \"\\nM\""},
      {head + WithNuls("m|p|"), "unexpected local Git status \"m\""},
  };
  for (const Case& c : cases) {
    auto got = parseHistory(c.out);
    ASSERT_FALSE(got.ok()) << c.error;
    EXPECT_EQ(got.error(), c.error);
    // The same message is expected at every cut, from single bytes up to the whole text, so an
    // error may not depend on where a pipe happened to split the output.
    for (std::size_t piece = 1; piece <= c.out.size(); ++piece) {
      auto pieces = parseInPieces(c.out, piece);
      ASSERT_FALSE(pieces.ok()) << c.error << " in pieces of " << piece;
      EXPECT_EQ(pieces.error(), c.error) << "in pieces of " << piece;
    }
  }
}

TEST(ParseHistory, OutputInPiecesOfEverySizeReadsAsWhole) {
  // Fields cut anywhere, headers and statuses across pieces, the last field
  // a path, a parent field or the final empty one.
  const std::string head = WithNuls("|c2|D@X|2024-01-02T03:04:05+02:00|c1 c0|\nM|a b|D|dir/\xC3\xA9|");
  // The second and third outputs end without a closing NUL, once in a path and once in a parent
  // field, and both must still be read in full. For the empty string the piece loop does not run,
  // so only the whole parse is checked.
  for (const std::string& out :
       {head + WithNuls("|c1|e@x|2024-01-01T00:00:00.5Z|c0||c0|r@x|2023-12-31T23:59:59-00:30||"),
        head + WithNuls("|c1|e@x|2024-01-01T00:00:00Z|c0|\nA|last"), head + WithNuls("|c0|e@x|2024-01-01T00:00:00Z|p1 p2"),
        std::string()}) {
    auto whole = parseHistory(out);
    ASSERT_TRUE(whole.ok()) << whole.error();
    for (std::size_t piece = 1; piece <= out.size(); ++piece) {
      std::vector<std::string> parents;
      auto pieces = parseInPieces(out, piece, &parents);
      ASSERT_TRUE(pieces.ok()) << pieces.error();
      // Fatal on purpose: the loop below indexes both lists with the same i.
      ASSERT_EQ(pieces->size(), whole->commits.size()) << piece;
      for (std::size_t i = 0; i < pieces->size(); ++i) {
        const Commit& a = (*pieces)[i];
        const Commit& b = whole->commits[i];
        EXPECT_EQ(a.Hash, b.Hash) << piece;
        EXPECT_EQ(a.AuthorEmail, b.AuthorEmail) << piece;
        EXPECT_EQ(base::FormatRfc3339(a.Timestamp, true), base::FormatRfc3339(b.Timestamp, true)) << piece;
        EXPECT_EQ(a.Paths, b.Paths) << piece;
        EXPECT_EQ(parents.at(i), whole->parents[i]) << piece;
      }
    }
  }
}

TEST(CommitTime, OffsetsFractionsAndRanges) {
  struct Good {
    const char* in;
    std::int64_t unix;
    std::int32_t nanos;
    int offset;
    const char* printed;
  };
  // The Unix time is the local time minus the offset: at -23:59 the offset is -(23*3600 + 59*60) =
  // -86340, and 1704067200 + 86340 = 1704153540. Fraction digits past the ninth are dropped, and a
  // zero offset written "+00:00" prints as "Z".
  for (const Good& g : std::vector<Good>{
           {"1970-01-01T00:00:00Z", 0, 0, 0, "1970-01-01T00:00:00Z"},
           {"2024-02-29T12:00:00+05:45", 1709187300, 0, 20700, "2024-02-29T12:00:00+05:45"},
           {"2024-01-01T00:00:00-23:59", 1704153540, 0, -86340, "2024-01-01T00:00:00-23:59"},
           {"2024-01-01T00:00:00.123456789123+00:00", 1704067200, 123456789, 0, "2024-01-01T00:00:00.123456789Z"},
           {"0001-01-01T00:00:00Z", -62135596800, 0, 0, "0001-01-01T00:00:00Z"},
       }) {
    auto t = parseCommitTime(g.in);
    ASSERT_TRUE(t.ok()) << g.in << ": " << t.error();
    EXPECT_EQ(t->unixSeconds(), g.unix) << g.in;
    EXPECT_EQ(t->nanos(), g.nanos) << g.in;
    EXPECT_EQ(tallowmere::testing::OffsetSeconds(*t), g.offset) << g.in;
    EXPECT_EQ(base::FormatRfc3339(*t, true), g.printed);
  }
  struct Bad {
    const char* in;
    const char* error;
  };
  // Text of the wrong shape is only quoted back, while text of the right shape with a field out of
  // range, or with something after it, also gets a reason. 2023 is no leap year, so its 29
  // February is a day out of range.
  for (const Bad& b : std::vector<Bad>{
           {"", "parsing time \"\" as RFC 3339"},
           {"2024-01-01", "parsing time \"2024-01-01\" as RFC 3339"},
           {"2024-01-01T00:00:00", "parsing time \"2024-01-01T00:00:00\" as RFC 3339"},
           {"2024-01-01t00:00:00Z", "parsing time \"2024-01-01t00:00:00Z\" as RFC 3339"},
           {"2024-01-01T00:00:00z", "parsing time \"2024-01-01T00:00:00z\" as RFC 3339"},
           {"2024-01-01T00:00:00+0100", "parsing time \"2024-01-01T00:00:00+0100\" as RFC 3339"},
           {"2024-01-01T00:00:00.Z", "parsing time \"2024-01-01T00:00:00.Z\" as RFC 3339"},
           {"2024-01-01T00:00:00Z ", "parsing time \"2024-01-01T00:00:00Z \" as RFC 3339: extra text \" \""},
           {"2023-02-29T00:00:00Z", "parsing time \"2023-02-29T00:00:00Z\" as RFC 3339: day out of range"},
           {"2024-13-01T00:00:00Z", "parsing time \"2024-13-01T00:00:00Z\" as RFC 3339: month out of range"},
           {"2024-01-01T24:00:00Z", "parsing time \"2024-01-01T24:00:00Z\" as RFC 3339: hour out of range"},
           {"2024-01-01T00:00:60Z", "parsing time \"2024-01-01T00:00:60Z\" as RFC 3339: second out of range"},
           {"2024-01-01T00:00:00+24:00",
            "parsing time \"2024-01-01T00:00:00+24:00\" as RFC 3339: time zone offset out of range"},
           {"+024-01-01T00:00:00Z", "parsing time \"+024-01-01T00:00:00Z\" as RFC 3339"},
       }) {
    auto t = parseCommitTime(b.in);
    ASSERT_FALSE(t.ok()) << b.in;
    EXPECT_EQ(t.error(), b.error);
  }
}

TEST(TreeEntry, ObjectIdOrNothing) {
  // Empty output means that no entry matched, which is a success with an empty id and not an
  // error.
  EXPECT_EQ(treeEntryObjectId("").value(), "");
  // The length is given because building the string from the bare literal would stop at the first
  // NUL and lose it.
  EXPECT_EQ(treeEntryObjectId(std::string("100644 blob 0123abcd\tdir/a b\0", 30)).value(), "0123abcd");
  EXPECT_EQ(treeEntryObjectId("160000 commit  feed\tsub\t2").value(), "feed");
  // In turn: no tab, no id before the tab, a field too many, and nothing at all before the tab.
  for (const char* bad : {"100644 blob 0123abcd", "100644 blob\tp", "100644 blob 0123 extra\tp", "\tp"}) {
    auto got = treeEntryObjectId(bad);
    ASSERT_FALSE(got.ok()) << bad;
    EXPECT_EQ(got.error(), "invalid local Git tree entry");
  }
}

}  // namespace
}  // namespace tallowmere::audit
