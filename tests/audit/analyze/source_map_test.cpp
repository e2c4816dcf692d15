/*
 * Checks the path from a source file name to the commits of an object. The table drives
 * compileSourcePatterns and mapSource with one path each, and the last test builds a CommitIndex
 * on the same patterns and looks up the latest commit before a given time. Patterns are tried in
 * order; the first that compiles, has two groups and matches supplies the object name and type.
 */
#include <gtest/gtest.h>

#include "audit/analyze/commit_index.h"
#include "audit/analyze/source_map.h"
#include "fixture.h"

namespace tallowmere::audit {
namespace {

using testing::MakeCommit;
using testing::Paris;

struct MapCase {
  const char* name;
  std::vector<std::string> patterns;
  std::string path;
  bool applied;
  // When no pattern applies, name and type are both empty.
  std::string objName;
  std::string objType;
};

class MapSource : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapSource, FirstMatchingPatternGivesNameAndType) {
  const MapCase& c = GetParam();
  std::vector<SourceMapping> mapping;
  for (const std::string& p : c.patterns) mapping.push_back({p});
  const MappedSource got = mapSource(c.path, compileSourcePatterns(mapping));
  EXPECT_EQ(got.applied, c.applied);
  // The library stays empty: a path tells only name and type.
  EXPECT_EQ(got.object, (Object{"", c.objName, c.objType}));
}

// Unanchored, so it can match anywhere in a path.
const std::string kSrc = R"(src/(\w+)\.(\w+))";
const std::string kOdd = R"((?s)^odd/.*/([A-Z][A-Z0-9]*)\.([a-z]+)$)";

// Group 1 is upper-cased into the name and group 2 into the type after "*", with dspf and prtf
// both becoming *FILE. LeftmostFirstNotLongest shows which alternative wins: on "xabb", (a|ab)
// takes "a" and (b*) takes "bb", giving A and *BB rather than AB and *B. A group that took no part
// in the match counts as empty, so a path can be applied and still have no name, as "src/abc" does
// with type *ABC.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapSource,
    ::testing::Values(
        MapCase{"DisplayFile", {kSrc}, "src/ordent.dspf", true, "ORDENT", "*FILE"},
        MapCase{"PrinterFile", {kSrc}, "src/ordent.prtf", true, "ORDENT", "*FILE"},
        MapCase{"OnlyExactDspfBecomesFile", {kSrc}, "src/ordent.dspf2", true, "ORDENT", "*DSPF2"},
        MapCase{"Program", {kSrc}, "src/ordent.pgm", true, "ORDENT", "*PGM"},
        MapCase{"NoPattern", {}, "src/ordent.pgm", false, "", ""},
        MapCase{"NoMatch", {kSrc}, "docs/readme", false, "", ""},
        MapCase{"UnanchoredLeftmost", {R"((\w+)\.(\w+))"}, "a/bb.cc/dd.ee", true, "BB", "*CC"},
        MapCase{"LeftmostFirstNotLongest", {R"(x(a|ab)(b*))"}, "xabb", true, "A", "*BB"},
        MapCase{"SelfAnchored", {R"(^src/(\w+)\.(\w+)$)"}, "lib/src/a.pgm", false, "", ""},
        MapCase{"FirstApplyingPatternWins",
                {R"(^qrpglesrc/(\w+)\.(\w+)$)", R"((\w+)\.(rpgle))", kSrc},
                "src/ordent.rpgle",
                true,
                "ORDENT",
                "*RPGLE"},
        MapCase{"PatternWithOneGroupNeverApplies", {R"((\w+)\.pgm)", kSrc}, "src/a.pgm", true, "A", "*PGM"},
        MapCase{"BrokenPatternNeverApplies", {R"(([)", kSrc}, "src/a.pgm", true, "A", "*PGM"},
        MapCase{"GroupOutsideTheMatchIsEmpty", {R"(^(?:lib/(\w+)|src/(\w+)))"}, "src/abc", true, "", "*ABC"},
        MapCase{"BothGroupsOutside", {R"(^(x)?(y)?)"}, "zzz", true, "", "*"},
        MapCase{"NamedGroupsCountByPosition", {R"((?P<type>\w+)/(?P<name>\w+))"}, "pgm/ordent", true, "PGM", "*ORDENT"},
        MapCase{"ExtraGroupsIgnored", {R"((\w+)\.(\w+)\.(\w+))"}, "a.b.c", true, "A", "*B"},
        MapCase{"UnicodeUpperCase", {R"(src/(.+)\.(\w+))"}, "src/\xC3\xB6rdent-1.pgm", true, "\xC3\x96RDENT-1", "*PGM"},
        // Bytes that are not UTF-8 (a name from an 8-bit code page) read as
        // U+FFFD, one per byte, so "." and [^/] step over them.
        MapCase{"InvalidByteInDirectory", {kOdd}, "odd/bytes\xE9/ORDENTD.module", true, "ORDENTD", "*MODULE"},
        MapCase{"InvalidBytesCountOnePerByte", {R"(^odd/[^/]{3}/(\w+)\.(\w+)$)"}, "odd/\xE2\x82\xC0/ORDENTD.module",
                true, "ORDENTD", "*MODULE"},
        MapCase{"InvalidByteCapturedAsReplacement", {R"(^odd/(.+)\.(\w+)$)"}, "odd/ord\xE9nt.pgm", true,
                "ORD\xEF\xBF\xBDNT", "*PGM"},
        MapCase{"InvalidByteIsNotAWordCharacter", {R"(^odd/(\w+)\.(\w+)$)"}, "odd/ord\xE9nt.pgm", false, "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CommitIndex, ListsACommitOncePerObjectInTimeThenHashOrder) {
  const std::vector<Commit> commits = {
      MakeCommit("c3", "a@x", Paris(2025, 3, 1, 9, 0, 0), {"src/ordent.dspf", "src/ordent.prtf", "src/other.pgm"}),
      MakeCommit("c1", "a@x", Paris(2025, 3, 1, 8, 0, 0), {"src/ordent.dspf"}),
      MakeCommit("c0", "a@x", Paris(2025, 3, 1, 9, 0, 0), {"README", "src/ordent.dspf"}),
  };
  const SourcePatterns patterns = compileSourcePatterns({{kSrc}});
  const CommitIndex index(commits, patterns);
  const auto ordent = index.commitsOf("ORDENT", "*FILE");
  ASSERT_EQ(ordent.size(), 3u);
  // c1 at 08:00 comes first; c0 and c3 share 09:00 and fall in hash order, not input order.
  // Entries point into `commits`, so that vector must outlive the index.
  EXPECT_EQ(ordent[0].commit, &commits[1]);
  EXPECT_EQ(ordent[1].commit, &commits[2]);
  EXPECT_EQ(ordent[2].commit, &commits[0]);
  EXPECT_EQ(index.commitsOf("OTHER", "*PGM").size(), 1u);
  EXPECT_TRUE(index.commitsOf("ORDENT", "*PGM").empty());

  const auto lastCommitBefore = [&](const Instant& at) {
    const CommitIndex::Entry* last = lastEntryBefore(ordent, at);
    return last == nullptr ? nullptr : last->commit;
  };
  // "Before" is strict: at 08:00 exactly there is no commit, one nanosecond later there is c1.
  EXPECT_EQ(lastCommitBefore(Paris(2025, 3, 1, 8, 0, 0)), nullptr);
  EXPECT_EQ(lastCommitBefore(Paris(2025, 3, 1, 8, 0, 0, 1)), &commits[1]);
  EXPECT_EQ(lastCommitBefore(Paris(2025, 3, 1, 9, 0, 0)), &commits[1]);
  // Of the two commits at 09:00 the later in hash order, c3, is the last one.
  EXPECT_EQ(lastCommitBefore(Paris(2025, 3, 2, 0, 0, 0)), &commits[0]);
}

}  // namespace
}  // namespace tallowmere::audit
