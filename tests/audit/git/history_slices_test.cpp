// The history read in slices at once against the single log, on real clones:
// the same commits, fields, paths, merge reductions and order whatever the
// number of slices and wherever their borders fall; and the failures of a
// slice or of the listing, with every child ended.
#include <gtest/gtest.h>

#include <thread>

#include "audit/git/load_git.h"
#include "git_fixture.h"
#include "histories.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace tallowmere::audit {
namespace {

using testing::AwkwardHistory;
using testing::HistoryPlan;
using testing::Repo;
using testing::Scratch;
using testing::Who;
namespace fs = std::filesystem;

constexpr const char* kSuffix = " (use a complete local clone; no fetch is performed)";

const base::RunPlan kSingleLog = HistoryPlan(1);

Who at(int day, const std::string& email = "dev@example.com") {
  const std::string date = "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T10:00:00+01:00";
  return {email, date, date};
}

// Linear stretches, an empty commit, a merge that resolves a conflict, a
// clean one, one that keeps its first parent's tree, an octopus, and a
// second root commit merged in the middle, with paths in a folder; several
// commits share one date, so the order among them is git's own.
struct MixedHistory {
  Scratch tmp;
  Repo repo{tmp.path() / "clone"};

  MixedHistory() {
    repo.Write("a", "a\n");
    repo.Write("dir/b", "b\n");
    repo.Commit("root", at(1));
    repo.Write("a", "a2\n");
    repo.Commit("two", at(2, "Two@Example.COM"));
    repo.Commit("empty", at(2));
    repo.Git({"branch", "side"});
    repo.Write("dir/c", "c\n");
    repo.Write("a", "main\n");
    repo.Commit("main work", at(3));
    repo.Git({"checkout", "-q", "side"});
    repo.Write("a", "side\n");
    repo.Write("dir/d", "d\n");
    repo.Commit("side work", at(3));
    repo.Git({"checkout", "-q", "main"});
    repo.Run({"merge", "-q", "--no-ff", "side"});
    repo.Write("a", "resolved\n");
    repo.Commit("conflicted merge", at(4));

    repo.Git({"checkout", "-q", "--orphan", "other"});
    repo.Git({"rm", "-q", "-r", "-f", "."});
    repo.Write("other/x", "x\n");
    repo.Commit("second root", at(5));
    repo.Write("other/y", "y\n");
    repo.Commit("other work", at(6));
    repo.Git({"checkout", "-q", "main"});
    repo.Git({"merge", "-q", "--no-edit", "--allow-unrelated-histories", "other"}, at(7));

    for (const char* b : {"b1", "b2", "b3"}) repo.Git({"branch", b});
    for (const char* b : {"b1", "b2", "b3"}) {
      repo.Git({"checkout", "-q", b});
      repo.Write(std::string("dir/") + b, b);
      repo.Commit(b, at(8));
    }
    repo.Git({"checkout", "-q", "main"});
    repo.Git({"merge", "-q", "--no-ff", "-m", "octopus", "b1", "b2", "b3"}, at(9));
    repo.Git({"checkout", "-q", "side"});
    repo.Write("dir/e", "e\n");
    repo.Commit("ignored", at(10));
    repo.Git({"checkout", "-q", "main"});
    repo.Git({"merge", "-q", "-s", "ours", "--no-edit", "side"}, at(11));
    repo.Write("dir/b", "b2\n");
    repo.Commit("after", at(11));
  }
};

void expectSameHistory(const GitHistory& got, const GitHistory& single, const std::string& what) {
  EXPECT_EQ(got.Head, single.Head) << what;
  ASSERT_EQ(got.Commits.size(), single.Commits.size()) << what;
  for (std::size_t i = 0; i < single.Commits.size(); ++i) {
    const Commit& a = got.Commits[i];
    const Commit& b = single.Commits[i];
    EXPECT_EQ(a.Hash, b.Hash) << what << " #" << i;
    EXPECT_EQ(a.AuthorEmail, b.AuthorEmail) << what << " #" << i;
    EXPECT_EQ(base::FormatRfc3339(a.Timestamp, true), base::FormatRfc3339(b.Timestamp, true)) << what << " #" << i;
    EXPECT_EQ(a.Paths, b.Paths) << what << " #" << i;
    EXPECT_EQ(a.AuthorAmbiguous, b.AuthorAmbiguous) << what << " #" << i;
  }
}

// Every number of slices from two to one per commit, and more slices than
// commits: the borders fall between every two neighbours, merges and their
// parents among them.
void expectEverySlicingAsTheSingleLog(const std::string& repo) {
  auto single = LoadGit(repo, kSingleLog);
  ASSERT_TRUE(single.ok()) << single.error();
  const unsigned count = static_cast<unsigned>(single->Commits.size());
  for (unsigned slices = 2; slices <= count + 2; ++slices) {
    auto sliced = LoadGit(repo, HistoryPlan(slices, 0, true));
    ASSERT_TRUE(sliced.ok()) << slices << ": " << sliced.error();
    expectSameHistory(*sliced, *single, std::to_string(slices) + " slices");
  }
  // The first log under way while the commits are listed: the borders fall
  // wherever it has got to.
  for (unsigned slices : {2u, 3u}) {
    auto raced = LoadGit(repo, HistoryPlan(slices, 0));
    ASSERT_TRUE(raced.ok()) << raced.error();
    expectSameHistory(*raced, *single, std::to_string(slices) + " slices, the first at once");
  }
  // Below the threshold, one log reads it all.
  auto few = LoadGit(repo, HistoryPlan(4, count + 1, true));
  ASSERT_TRUE(few.ok()) << few.error();
  expectSameHistory(*few, *single, "below the threshold");
}

TEST(HistorySlices, MergesOctopusSecondRootAndEmptyCommitsReadAsByOneLog) {
  MixedHistory h;
  const std::string repo = h.repo.dir().string();
  auto single = LoadGit(repo, kSingleLog);
  ASSERT_TRUE(single.ok()) << single.error();
  ASSERT_EQ(single->Commits.size(), 16u);
  std::size_t merges = 0, roots = 0, empty = 0;
  for (const Commit& c : single->Commits) {
    merges += c.AuthorAmbiguous ? 1 : 0;
    empty += c.Paths.empty() ? 1 : 0;
  }
  const std::vector<std::string> parents = testing::Split(h.repo.Git({"rev-list", "--parents", "HEAD"}), '\n');
  for (const std::string& line : parents) roots += line.find(' ') == std::string::npos ? 1 : 0;
  EXPECT_EQ(merges, 4u);
  EXPECT_EQ(roots, 2u);
  EXPECT_GE(empty, 4u);

  expectEverySlicingAsTheSingleLog(repo);
  // Through a folder inside the clone, paths still from its top.
  auto inner = LoadGit((h.repo.dir() / "dir").string(), HistoryPlan(3, 0, true));
  ASSERT_TRUE(inner.ok()) << inner.error();
  expectSameHistory(*inner, *single, "a folder inside the clone");
}

TEST(HistorySlices, LinearHistoryReadsAsByOneLog) {
  Scratch tmp;
  Repo repo(tmp.path() / "clone");
  for (int i = 1; i <= 12; ++i) {
    repo.Write("f" + std::to_string(i % 4), std::to_string(i));
    repo.Commit("c" + std::to_string(i), at(i));
  }
  expectEverySlicingAsTheSingleLog(repo.dir().string());
}

TEST(HistorySlices, AwkwardPathsReadAsByOneLog) {
  SKIP_WITH_NAMES_WINDOWS_CANNOT_HOLD();
  AwkwardHistory h;
  expectEverySlicingAsTheSingleLog(h.repo.dir().string());
}

#ifndef _WIN32
// A git that is the real one except for the logs given their ids: the one
// whose first id is the one in `failing` fails at once; every other writes
// its process id to `hanging` and sleeps, as a long log would.
struct SliceFault {
  Scratch tmp;
  MixedHistory h;
  std::optional<testing::ScopedEnv> path;
  fs::path failing = tmp.path() / "failing";
  fs::path hanging = tmp.path() / "hanging";

  SliceFault() {
    std::string error;
    const std::string real = base::os::LookPath("git", base::os::Environ(), error);
    EXPECT_FALSE(real.empty()) << error;
    testing::WriteScript(tmp.path() / "bin" / "git",
                         "case \" $* \" in *' --no-walk=unsorted '*) ;; *) exec '" + real + "' \"$@\";; esac\n"
                         "ids=$(cat)\n"
                         "[ \"${ids%%\n*}\" = \"$(cat '" + failing.string() + "' 2>/dev/null)\" ] && exit 3\n"
                         "echo $$ >> '" + hanging.string() + "'\n"
                         "exec sleep 600\n");
    path.emplace("PATH", (tmp.path() / "bin").string() + ":" + ::getenv("PATH"));
  }

  // The processes that hung, each ended and reaped by now.
  void expectNoneLeft() {
    for (const std::string& pid : testing::Split(testing::ReadFileBytes(hanging), '\n')) {
      EXPECT_NE(::kill(static_cast<pid_t>(std::stol(pid)), 0), 0) << "process " << pid << " still there";
    }
  }
};

TEST(HistorySlices, AFailingSliceEndsTheOthersAndIsTheOneError) {
  // Of four slices of four commits, the second fails; the two after it
  // would sleep on.
  SliceFault f;
  testing::WriteFileBytes(f.failing, testing::Split(f.h.repo.Git({"rev-list", "HEAD"}), '\n').at(4));
  auto got = LoadGit(f.h.repo.dir().string(), HistoryPlan(4, 0, true));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), std::string("local git log: exit status 3") + kSuffix);
  f.expectNoneLeft();
}

TEST(HistorySlices, AStopEndsEverySlice) {
  SliceFault f;
  std::stop_source stop;
  std::thread stopper([&] {
    // Once both slices after the first run, as a user's interrupt would come.
    while (testing::Split(testing::ReadFileBytes(f.hanging), '\n').size() < 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop.request_stop();
  });
  auto got = LoadGit(f.h.repo.dir().string(), HistoryPlan(3, 0, true), stop.get_token());
  stopper.join();
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "local Git history: load stopped");
  f.expectNoneLeft();
}
#endif

}  // namespace
}  // namespace tallowmere::audit
