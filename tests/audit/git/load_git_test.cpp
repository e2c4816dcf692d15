// LoadGit against real repositories built with fixed identities and dates.
#include "audit/git/load_git.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <tuple>

#include "git_fixture.h"
#include "support/zones.h"

namespace tallowmere::audit {
namespace {

using testing::Repo;
using testing::ScopedEnv;
using testing::TempDir;
namespace fs = std::filesystem;

// Ends the message when a git command exits with an error. The tests compare whole messages, so it
// must match the loader's text exactly. The refusal of a shallow clone comes without it.
constexpr const char* kSuffix = " (use a complete local clone; no fetch is performed)";

// Renders the time with the commit's own offset, so one string comparison checks both instant and
// zone: 10:00+05:30 and 04:30Z are the same moment but would not compare equal.
std::string stamp(const Commit& c) { return base::FormatRfc3339(c.Timestamp, true); }

TEST(LoadGit, LinearHistoryNewestFirstWithPathsDatesAndAddresses) {
  TempDir tmp;
  Repo repo(tmp.path() / "clone");
  repo.Write("a.txt", "a\n");
  repo.Write("b.txt", "b\n");
  // The identity holds address, author date and committer date, in that order. The two dates
  // differ here, so a loader that took the author date would fail the check of the root's time.
  const std::string root =
      repo.Commit("root", {"Dev.Joe@Example.COM", "2023-12-31T23:00:00+00:00", "2024-01-02T10:00:00+05:30"});
  repo.Write("a.txt", "a2\n");
  // Removed from the work tree only; Commit stages the deletion with the rest, and the path must
  // still be listed for this commit.
  fs::remove(repo.dir() / "b.txt");
  repo.Write("dir/c.txt", "c\n");
  const std::string second =
      repo.Commit("change", {"dev@example.com", "2024-01-01T00:00:00+00:00", "2024-01-03T09:15:00-08:00"});
  repo.Git({"mv", "a.txt", "renamed.txt"});
  const std::string rename =
      repo.Commit("rename", {"dev@example.com", "2024-01-04T00:00:00+00:00", "2024-01-04T00:00:00+00:00"});
  // Nothing was written since the rename, so this commit has its parent's tree. It must still
  // appear in the history, with no paths.
  const std::string empty =
      repo.Commit("empty", {"dev@example.com", "2024-01-05T00:00:00+00:00", "2024-01-05T00:00:00+01:00"});
  repo.Write("my file.txt", "x\n");
  // The "e" after \xA9 is spelled \x65 because a hex escape takes in every hex digit that follows:
  // "\xA9e" would be read as one oversized value. The "s" and "t" are no hex digits and need no
  // such care.
  repo.Write("donn\xC3\xA9\x65s/\xC3\xA9t\xC3\xA9.txt", "x\n");
#ifndef _WIN32
  // (Windows allows no control character in a file name.)
  repo.Write("line\nbreak.txt", "x\n");
#endif
  const std::string odd =
      repo.Commit("odd names", {"dev@example.com", "2024-01-06T00:00:00+00:00", "2024-01-06T12:00:00-03:30"});

  auto got = LoadGit(repo.dir().string(), base::kRunPlan);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->Head, odd);
  const std::vector<Commit>& c = got->Commits;
  ASSERT_EQ(c.size(), 5u);

  EXPECT_EQ(c[0].Hash, odd);
#ifdef _WIN32
  EXPECT_EQ(c[0].Paths, (std::vector<std::string>{"donn\xC3\xA9\x65s/\xC3\xA9t\xC3\xA9.txt", "my file.txt"}));
#else
  // The comparison depends on order: paths are expected sorted, not as they were written. The line
  // break inside a name must not split it into two entries.
  EXPECT_EQ(c[0].Paths,
            (std::vector<std::string>{"donn\xC3\xA9\x65s/\xC3\xA9t\xC3\xA9.txt", "line\nbreak.txt", "my file.txt"}));
#endif
  EXPECT_EQ(stamp(c[0]), "2024-01-06T12:00:00-03:30");

  EXPECT_EQ(c[1].Hash, empty);
  EXPECT_TRUE(c[1].Paths.empty());
  EXPECT_EQ(stamp(c[1]), "2024-01-05T00:00:00+01:00");

  EXPECT_EQ(c[2].Hash, rename);
  EXPECT_EQ(c[2].Paths, (std::vector<std::string>{"a.txt", "renamed.txt"}));  // deletion and addition

  EXPECT_EQ(c[3].Hash, second);
  EXPECT_EQ(c[3].Paths, (std::vector<std::string>{"a.txt", "b.txt", "dir/c.txt"}));
  EXPECT_EQ(stamp(c[3]), "2024-01-03T09:15:00-08:00");

  // The root commit: no parents, all its paths, not a merge; committer date
  // (not the author date) with the offset Git printed, address lower-cased.
  EXPECT_EQ(c[4].Hash, root);
  EXPECT_EQ(c[4].AuthorEmail, "dev.joe@example.com");
  EXPECT_EQ(c[4].Paths, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(stamp(c[4]), "2024-01-02T10:00:00+05:30");
  EXPECT_EQ(c[4].Timestamp.unixSeconds(), 1704169800);  // 2024-01-02T04:30:00Z
  // 5 * 3600 + 30 * 60 = 19800 seconds east of UTC.
  EXPECT_EQ(tallowmere::testing::OffsetSeconds(c[4].Timestamp), 19800);

  for (const Commit& commit : c) EXPECT_FALSE(commit.AuthorAmbiguous) << commit.Hash;
}

// Base: f1 f2 g h dir/keep.txt. The side branch changes f1 and f2 and deletes
// g; main changes f2 and adds m.txt; the merge resolves the f2 conflict and
// deletes h itself. Then a clean merge of one more side commit, and a merge
// that keeps main's tree as it is.
struct MergeHistory {
  // Declared before repo, whose initializer uses its path: members are built in order of
  // declaration and destroyed in reverse.
  TempDir tmp;
  Repo repo{tmp.path() / "clone"};
  std::string conflictMerge, cleanMerge, oursMerge;

  MergeHistory() {
    repo.Write("f1", "one\n");
    repo.Write("f2", "two\n");
    repo.Write("g", "gee\n");
    repo.Write("h", "aitch\n");
    repo.Write("dir/keep.txt", "keep\n");
    repo.Commit("base");
    repo.Git({"branch", "side"});
    // The side branch starts at the base commit, so both branches change f2 from the same "two"
    // and the merge below must conflict.
    repo.Git({"checkout", "-q", "side"});
    repo.Write("f1", "one side\n");
    repo.Write("f2", "two side\n");
    fs::remove(repo.dir() / "g");
    repo.Commit("side work", {"side@example.com", "2024-02-01T00:00:00+00:00", "2024-02-01T00:00:00+00:00"});
    repo.Git({"checkout", "-q", "main"});
    repo.Write("f2", "two main\n");
    repo.Write("m.txt", "m\n");
    repo.Commit("main work", {"main@example.com", "2024-02-02T00:00:00+00:00", "2024-02-02T00:00:00+00:00"});
    // Run hands back the result instead of insisting on success, as this merge has to stop. Git
    // keeps the merge pending, so the Commit below concludes it with two parents.
    EXPECT_FALSE(repo.Run({"merge", "-q", "--no-edit", "side"}).Succeeded());  // the conflict on f2
    repo.Write("f2", "two resolved\n");
    repo.Git({"rm", "-q", "h"});
    conflictMerge =
        repo.Commit("merge side", {"Merger@Example.com", "2024-02-03T00:00:00+00:00", "2024-02-03T00:00:00+02:00"});

    // side still ends at its first commit, which main has already merged. Only s.txt is therefore
    // new to the next merge.
    repo.Git({"checkout", "-q", "side"});
    repo.Write("s.txt", "s\n");
    repo.Commit("more side", {"side@example.com", "2024-02-04T00:00:00+00:00", "2024-02-04T00:00:00+00:00"});
    repo.Git({"checkout", "-q", "main"});
    // Git makes this commit itself, so the identity goes to the merge command and the id is read
    // with Head() afterwards. --no-edit keeps git from opening an editor for the message.
    repo.Git({"merge", "-q", "--no-ff", "--no-edit", "side"},
             {"merger@example.com", "2024-02-05T00:00:00+00:00", "2024-02-05T00:00:00+00:00"});
    cleanMerge = repo.Head();

    repo.Git({"checkout", "-q", "side"});
    repo.Write("t.txt", "t\n");
    repo.Commit("ignored side", {"side@example.com", "2024-02-06T00:00:00+00:00", "2024-02-06T00:00:00+00:00"});
    repo.Git({"checkout", "-q", "main"});
    // The "ours" strategy records side as a parent but takes main's tree whole, so t.txt never
    // reaches main.
    repo.Git({"merge", "-q", "-s", "ours", "--no-edit", "side"},
             {"merger@example.com", "2024-02-07T00:00:00+00:00", "2024-02-07T00:00:00+00:00"});
    oursMerge = repo.Head();
  }

  // The pointer refers into h.Commits and holds only while that history lives unchanged. An id
  // that is not found gives nullptr, which callers must rule out before reading through it.
  static const Commit* find(const GitHistory& h, const std::string& id) {
    for (const Commit& c : h.Commits) {
      if (c.Hash == id) return &c;
    }
    return nullptr;
  }
};

TEST(LoadGit, MergesKeepOnlyWhatTheMergeProducedAndAreAlwaysAmbiguous) {
  MergeHistory h;
  auto got = LoadGit(h.repo.dir().string(), base::kRunPlan);
  ASSERT_TRUE(got.ok()) << got.error();
  // Base, side work, main work, the conflicted merge, more side, the clean merge, ignored side and
  // the last merge: commits reachable only through a second parent count too.
  EXPECT_EQ(got->Commits.size(), 8u);
  EXPECT_EQ(got->Head, h.oursMerge);

  // A path stays when the merged result differs from both parents. "two resolved" is neither "two
  // main" nor "two side", and h existed in both; m.txt equals main's copy and drops out.
  const Commit* conflict = MergeHistory::find(*got, h.conflictMerge);
  ASSERT_NE(conflict, nullptr);
  // f1 and the deleted g came from the side branch; the resolved f2 and the
  // deletion of h were made in the merge.
  EXPECT_EQ(conflict->Paths, (std::vector<std::string>{"f2", "h"}));
  EXPECT_TRUE(conflict->AuthorAmbiguous);
  EXPECT_EQ(conflict->AuthorEmail, "merger@example.com");
  EXPECT_EQ(stamp(*conflict), "2024-02-03T00:00:00+02:00");

  const Commit* clean = MergeHistory::find(*got, h.cleanMerge);
  ASSERT_NE(clean, nullptr);
  EXPECT_TRUE(clean->Paths.empty());  // s.txt is the side's content
  EXPECT_TRUE(clean->AuthorAmbiguous);

  const Commit* ours = MergeHistory::find(*got, h.oursMerge);
  ASSERT_NE(ours, nullptr);
  EXPECT_TRUE(ours->Paths.empty());  // identical to its first parent
  EXPECT_TRUE(ours->AuthorAmbiguous);

  // The other five commits, those made on side included, have at most one parent and must not be
  // flagged.
  for (const Commit& c : got->Commits) {
    if (c.Hash != h.conflictMerge && c.Hash != h.cleanMerge && c.Hash != h.oursMerge) {
      EXPECT_FALSE(c.AuthorAmbiguous) << c.Hash;
    }
  }
}

TEST(LoadGit, SubdirectoryOfTheCloneReadsTheSameHistory) {
  // Log paths are relative to the top of the clone; the tree lookups must
  // take them the same way when the clone is given by a folder inside it.
  MergeHistory h;
  auto top = LoadGit(h.repo.dir().string(), base::kRunPlan);
  // dir exists in the final work tree because no branch touches dir/keep.txt. The conflicted merge
  // matters most here: its f2 and h lie outside this folder.
  auto sub = LoadGit((h.repo.dir() / "dir").string(), base::kRunPlan);
  ASSERT_TRUE(top.ok()) << top.error();
  ASSERT_TRUE(sub.ok()) << sub.error();
  ASSERT_EQ(sub->Commits.size(), top->Commits.size());
  for (std::size_t i = 0; i < top->Commits.size(); ++i) EXPECT_EQ(sub->Commits[i].Paths, top->Commits[i].Paths);
}

using Snapshot = std::map<std::string, std::tuple<std::uintmax_t, std::int64_t, std::int64_t, unsigned>>;

// Maps each path under dir, .git included, to size, modification time and mode. Contents are not
// read; a rewritten file shows through its time or size.
Snapshot snapshot(const fs::path& dir) {
  Snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
#ifdef _WIN32
    // file_size() is meaningful for regular files only, so other entries count as 0.
    const auto size = e.is_regular_file() ? e.file_size() : 0;
    const auto time = e.last_write_time().time_since_epoch().count();
    s[e.path().string()] = {static_cast<std::uintmax_t>(size), static_cast<std::int64_t>(time), 0,
                            static_cast<unsigned>(e.status().permissions())};
#else
    // lstat describes a symbolic link itself, not its target. The braces zero the structure first,
    // and the word struct is needed because a function named stat also exists.
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    // Nanoseconds are kept apart from seconds so that a rewrite within the same second still
    // shows.
    s[e.path().string()] = {static_cast<std::uintmax_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_mode};
#endif
  }
  return s;
}

TEST(LoadGit, LeavesTheCloneUntouched) {
  MergeHistory h;
  // A work-tree file whose stat no longer matches the index: a git allowed to
  // refresh the index would rewrite it here.
  h.repo.Write("f1", "edited but not staged\n");
  h.repo.Write("untracked.txt", "u\n");
  // Taken after the edits above, so that only what happens during the load can differ. Folder
  // times are part of it: even a lock file created and removed again inside .git would change that
  // folder's time.
  const Snapshot before = snapshot(h.repo.dir());
  auto got = LoadGit(h.repo.dir().string(), base::kRunPlan);
  ASSERT_TRUE(got.ok()) << got.error();
  const Snapshot after = snapshot(h.repo.dir());
  EXPECT_EQ(before, after);
  EXPECT_FALSE(fs::exists(h.repo.dir() / ".git" / "index.lock"));
}

TEST(LoadGit, ShallowCloneIsRefused) {
  TempDir tmp;
  Repo repo(tmp.path() / "origin");
  repo.Write("a", "1\n");
  repo.Commit("one");
  repo.Write("a", "2\n");
  repo.Commit("two");
  const fs::path shallow = tmp.path() / "shallow";
  repo.Git({"clone", "-q", "--depth", "1", "file://" + repo.dir().string(), shallow.string()});
  auto got = LoadGit(shallow.string(), base::kRunPlan);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "local Git history is shallow; use a complete clone");
}

TEST(LoadGit, FolderThatIsNoCloneOrHasNoCommitFailsInRevParse) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "plain");
  auto plain = LoadGit((tmp.path() / "plain").string(), base::kRunPlan);
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error(), std::string("local git rev-parse: exit status 128") + kSuffix);

  // The repository exists but has no commit, so HEAD names a branch that is not there yet and
  // cannot be resolved.
  Repo unborn(tmp.path() / "unborn");
  auto none = LoadGit(unborn.dir().string(), base::kRunPlan);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), std::string("local git rev-parse: exit status 128") + kSuffix);

  // This folder is never created; the error is expected to read the same as for the two folders
  // that do exist.
  auto missing = LoadGit((tmp.path() / "does-not-exist").string(), base::kRunPlan);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), std::string("local git rev-parse: exit status 128") + kSuffix);
}

TEST(LoadGit, InheritedGitVariablesDoNotRedirectTheTool) {
  TempDir tmp;
  Repo wanted(tmp.path() / "wanted");
  wanted.Write("a", "wanted\n");
  const std::string head = wanted.Commit("wanted");
  Repo other(tmp.path() / "other");
  other.Write("b", "other\n");
  other.Commit("other");
  // A second, empty commit gives this repository two commits against one in the wanted clone, so
  // reading the wrong one would also show in the count.
  other.Commit("other again");

  // Set only once both repositories are built. Git would follow these variables in place of the
  // folder it is given. The objects are named so that they last through the load; unnamed
  // temporaries would end with their own statement.
  ScopedEnv dir("GIT_DIR", (other.dir() / ".git").string());
  ScopedEnv tree("GIT_WORK_TREE", other.dir().string());
  ScopedEnv index("GIT_INDEX_FILE", (other.dir() / ".git" / "index").string());
  auto got = LoadGit(wanted.dir().string(), base::kRunPlan);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->Head, head);
  ASSERT_EQ(got->Commits.size(), 1u);
  EXPECT_EQ(got->Commits[0].Paths, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace tallowmere::audit
