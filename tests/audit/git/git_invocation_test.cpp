// How git is run: arguments, environment, program resolution, and the errors
// for output no real git gives, driven by a fake git first on PATH.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "audit/git/load_git.h"
#include "base/os/process.h"
#include "git_fixture.h"
#include "support/text_edit.h"

namespace tallowmere::audit {
namespace {

using testing::ReadFileBytes;
using testing::HistoryPlan;
using testing::Repo;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WithNuls;
using testing::WriteFileBytes;
#ifndef _WIN32
using testing::WriteScript;
#endif
namespace fs = std::filesystem;

constexpr const char* kSuffix = " (use a complete local clone; no fetch is performed)";
constexpr const char* kHead = "1111111111111111111111111111111111111111";
// A fake git's logs need not agree with a listing of commits.
const base::RunPlan kOneLog = HistoryPlan(1);

std::vector<std::string> splitNul(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\0') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

#ifdef _WIN32
constexpr char kListSeparator = ';';
constexpr const char* kPathName = "%PATH%";
#else
constexpr char kListSeparator = ':';
constexpr const char* kPathName = "$PATH";
#endif

// A git that answers from files: it records its arguments and its initial
// environment per subcommand (the first argument after the fixed prefix and
// a "-c" setting of its own), then prints <sub>.out and exits with <sub>.status
// (default 0), or, told to stay, keeps its standard input in <sub>.in until
// it closes, as a batch command would. A log of listed commits is
// "log--no-walk", told to answer as "log" is unless told otherwise, and the
// lookups' child without batch commands "cat-file--batch". On Windows it is a program of the tests
// (support/windows/fake_git.cpp) copied in as git.exe.
class FakeGit {
 public:
  FakeGit() : path_("PATH", (tmp_.path() / "bin").string() + kListSeparator + std::string(::getenv("PATH"))) {
#ifdef _WIN32
    fs::create_directories(tmp_.path() / "bin");
    fs::copy_file(TM_FAKE_GIT, tmp_.path() / "bin" / "git.exe");
#else
    const std::string d = tmp_.str();
    WriteScript(tmp_.path() / "bin" / "git", "d='" + d +
                                                 "'\n"
                                                 "sub=\"$8\" next=\"$9\"\n"
                                                 "[ \"$sub\" = -c ] && sub=\"${10}\" next=\"${11}\"\n"
                                                 "[ \"$sub\" = rev-parse ] && sub=\"rev-parse$next\"\n"
                                                 "case \"$sub$next\" in cat-file--batch) sub=\"$sub$next\";; esac\n"
                                                 "case \"$sub $*\" in log*--no-walk=unsorted*) sub=log--no-walk;; esac\n"
                                                 "printf '%s\\0' \"$@\" > \"$d/$sub.args\"\n"
                                                 "cat /proc/$$/environ > \"$d/$sub.env\"\n"
                                                 "[ -f \"$d/$sub.out\" ] && cat \"$d/$sub.out\"\n"
                                                 "[ -f \"$d/$sub.stay\" ] && exec cat > \"$d/$sub.in\"\n"
                                                 "[ -f \"$d/$sub.status\" ] && exit \"$(cat \"$d/$sub.status\")\"\n"
                                                 "exit 0\n");
#endif
    Answer("rev-parse--is-shallow-repository", "false\n");
    Answer("rev-parse--verify", std::string(kHead) + "\n");
  }
  void Answer(const std::string& sub, const std::string& out, int status = 0) {
    WriteFileBytes(tmp_.path() / (sub + ".out"), out);
    WriteFileBytes(tmp_.path() / (sub + ".status"), std::to_string(status));
    if (sub == "log") Answer("log--no-walk", out, status);
  }
  void Stay(const std::string& sub) { WriteFileBytes(tmp_.path() / (sub + ".stay"), ""); }
  std::string Input(const std::string& sub) const { return ReadFileBytes(tmp_.path() / (sub + ".in")); }
  std::vector<std::string> Args(const std::string& sub) const {
    return splitNul(ReadFileBytes(tmp_.path() / (sub + ".args")));
  }
  std::vector<std::string> Env(const std::string& sub) const {
    return splitNul(ReadFileBytes(tmp_.path() / (sub + ".env")));
  }
  bool Ran(const std::string& sub) const { return fs::exists(tmp_.path() / (sub + ".args")); }

 private:
  TempDir tmp_;
  ScopedEnv path_;
};

const std::string kHeader = WithNuls("|abc|Dev@X.COM|2024-01-02T03:04:05Z||");

TEST(GitInvocation, ParseErrorsOfTheHistory) {
  struct Case {
    std::string log;
    std::string error;
  };
  const std::vector<Case> cases = {
      {WithNuls("|abc|e@x|"), "truncated local Git commit"},
      {WithNuls("|abc|e@x|not-a-date||"), "local Git committer timestamp: parsing time \"not-a-date\" as RFC 3339"},
      {WithNuls("\nM|a|"), "invalid local Git path record"},
      {kHeader + WithNuls("\nMM|a|"), "unexpected local Git status \"MM\""},
      {kHeader + "\nM", "invalid local Git path record"},
  };
  for (const Case& c : cases) {
    FakeGit git;
    git.Answer("log", c.log);
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_FALSE(got.ok()) << c.error;
    EXPECT_EQ(got.error(), c.error);
  }
}

const std::string kMerge(40, 'a'), kParent1(40, 'b'), kParent2(40, 'c'), kRoot(40, 'd'), kDir(40, 'e');

// One answer of `git cat-file --batch`.
std::string object(const std::string& id, const std::string& type, const std::string& content) {
  return id + " " + type + " " + std::to_string(content.size()) + "\n" + content + "\n";
}

// The questions of one round to the lookups' child: the objects by id, then
// the flush that has git answer them.
std::string round(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += "contents " + id + "\n";
  return out + "flush\n";
}

// A tree entry as git stores it: octal mode, blank, name, NUL, raw id.
std::string entry(const std::string& mode, const std::string& name, char idByte) {
  return mode + " " + name + std::string(1, '\0') + std::string(20, idByte);
}

// The answers to the lookups of "dir/f" in kMerge and its parents, which
// share one root tree: the merge's path matches its first parent's and is
// dropped.
const std::string kCommits = object(kMerge, "commit", "tree " + kRoot + "\nparent " + kParent1 + "\n") +
                             object(kParent1, "commit", "tree " + kRoot + "\n") +
                             object(kParent2, "commit", "tree " + kRoot + "\n");
const std::string kTrees = object(kRoot, "tree", entry("100644", "a", 'x') + entry("40000", "dir", '\xee')) +
                           object(kDir, "tree", entry("100644", "f", '\x01'));

TEST(GitInvocation, MergeTreeLookupsGoThroughOneBatchChild) {
  const std::string log =
      WithNuls("|" + kMerge + "|e@x|2024-01-02T03:04:05Z|" + kParent1 + " " + kParent2 + "|\nM|dir/f|");
  // Asked for level by level: the three commits, their root, then "dir".
  const std::string answers = kCommits + kTrees;
  {
    FakeGit git;
    git.Answer("log", log);
    git.Answer("cat-file", answers);
    git.Stay("cat-file");
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_EQ(got->Commits.size(), 1u);
    EXPECT_TRUE(got->Commits[0].Paths.empty());
    EXPECT_TRUE(got->Commits[0].AuthorAmbiguous);
    const std::vector<std::string> args = git.Args("cat-file");
    ASSERT_EQ(args.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 7),
              (std::vector<std::string>{"-C", base::os::ArgumentPath("/some/clone"), "--literal-pathspecs", "-c", "core.fsmonitor=false", "-c",
                                        "log.showSignature=false"}));
    EXPECT_EQ(std::vector<std::string>(args.begin() + 7, args.end()),
              (std::vector<std::string>{"-c", "core.deltaBaseCacheLimit=32m", "cat-file", "--batch-command",
                                        "--buffer"}));
    EXPECT_EQ(git.Env("cat-file"), git.Env("log"));  // the same filtered environment
    EXPECT_EQ(git.Input("cat-file"), round({kMerge, kParent1, kParent2}) + round({kRoot}) + round({kDir}));
    EXPECT_FALSE(git.Ran("ls-tree"));
    EXPECT_FALSE(git.Ran("cat-file--batch"));
  }
  {
    // A git before batch commands rejects the option before it answers:
    // the lookups ask again of a child that answers object by object.
    FakeGit git;
    git.Answer("log", log);
    git.Answer("cat-file", "", 129);
    git.Answer("cat-file--batch", answers);
    git.Stay("cat-file--batch");
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_TRUE(got->Commits[0].Paths.empty());
    const std::vector<std::string> args = git.Args("cat-file--batch");
    EXPECT_EQ(std::vector<std::string>(args.begin() + 7, args.end()),
              (std::vector<std::string>{"-c", "core.deltaBaseCacheLimit=32m", "cat-file", "--batch"}));
    EXPECT_EQ(git.Env("cat-file--batch"), git.Env("log"));
    EXPECT_EQ(git.Input("cat-file--batch"),
              kMerge + "\n" + kParent1 + "\n" + kParent2 + "\n" + kRoot + "\n" + kDir + "\n");
  }
  {
    // A history without merges starts no lookup child.
    FakeGit git;
    git.Answer("log", WithNuls("|" + kMerge + "|e@x|2024-01-02T03:04:05Z|" + kParent1 + "|\nM|dir/f|"));
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_FALSE(git.Ran("cat-file"));
  }
  {
    // Ids that are not full ones (no real git prints such) are looked up one
    // by one, as the tree lookup is fixed.
    FakeGit git;
    git.Answer("log", WithNuls("|m|e@x|2024-01-02T03:04:05Z|p1 p2|\nM|dir/f|"));
    git.Answer("ls-tree", WithNuls("100644 blob 0123abcd\tdir/f|"));
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_TRUE(got->Commits[0].Paths.empty());
    const std::vector<std::string> args = git.Args("ls-tree");
    ASSERT_EQ(args.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(args.begin() + 7, args.end()),
              (std::vector<std::string>{"ls-tree", "--full-tree", "-z", "p1", "--", "dir/f"}));
    EXPECT_FALSE(git.Ran("cat-file"));
  }
}

TEST(GitInvocation, BatchAnswersOutOfProtocolAndDyingChildren) {
  const std::string log =
      WithNuls("|" + kMerge + "|e@x|2024-01-02T03:04:05Z|" + kParent1 + " " + kParent2 + "|\nM|dir/f|");
  const std::string root = object(kMerge, "commit", "tree " + kRoot + "\n");
  const std::string parents = kCommits.substr(kCommits.find(kParent1 + " commit"));
  const std::string invalid = "invalid local Git tree entry";
  auto badRoot = [&](const std::string& content) { return kCommits + object(kRoot, "tree", content); };
  struct Case {
    std::string answers;
    bool stay;
    int status;
    std::string error;
  };
  // What is wrong with an object counts when a lookup walks through it; an
  // answer out of the protocol ends the lookups at once.
  const std::vector<Case> cases = {
      {"not an answer\n", true, 0, invalid},
      {kMerge + " commit\n", true, 0, invalid},
      {kMerge + "  5\ntree \n", true, 0, invalid},
      {kMerge + " commit -1\n", true, 0, invalid},
      {kMerge + " commit 5\ntree xx\n", true, 0, invalid},    // no line feed after the content
      {kParent1 + " commit 6\ntree \n\n", true, 0, invalid},  // the answer to another question
      {object(kMerge, "blob", "tree " + kRoot + "\n") + parents + kTrees, true, 0, invalid},
      {object(kMerge, "commit", "parent " + kParent1 + "\n") + parents + kTrees, true, 0, invalid},
      {badRoot("100644 f"), true, 0, invalid},
      {badRoot("100644 f" + std::string(1, '\0') + "short"), true, 0, invalid},
      {badRoot("10x644 f" + std::string(1, '\0') + std::string(20, 'x')), true, 0, invalid},
      {badRoot("100644 " + std::string(1, '\0') + std::string(20, 'x')), true, 0, invalid},
      {kCommits + kTrees + "junk\n", true, 0, invalid},  // more answers than questions
      {kMerge + " missing\n" + parents + kTrees, true, 0,
       "local git cat-file: object " + kMerge + " missing" + kSuffix},
      {"", false, 3, std::string("local git cat-file: exit status 3") + kSuffix},
      // Rejecting an option after answering is no older git's doing; and the
      // child without batch commands (as the fake gives it) fails alike.
      {root, false, 129, std::string("local git cat-file: exit status 129") + kSuffix},
      {"", false, 129, std::string("local git cat-file: exit status 129") + kSuffix},
      {root.substr(0, root.size() - 3), false, 0, std::string("local git cat-file: unexpected end of output") + kSuffix},
      {kCommits, false, 0, std::string("local git cat-file: unexpected end of output") + kSuffix},
  };
  for (const Case& c : cases) {
    FakeGit git;
    git.Answer("log", log);
    git.Answer("cat-file", c.answers, c.status);
    git.Answer("cat-file--batch", c.answers, c.status);
    if (c.stay) git.Stay("cat-file");
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_FALSE(got.ok()) << c.answers;
    EXPECT_EQ(got.error(), c.error) << c.answers;
    EXPECT_EQ(git.Ran("cat-file--batch"), c.status == 129 && c.answers.empty()) << c.answers;
  }
}

TEST(GitInvocation, FailingSubcommandsAndShallowAnswer) {
  {
    FakeGit git;
    git.Answer("rev-parse--is-shallow-repository", " true\n");
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), "local Git history is shallow; use a complete clone");
    EXPECT_FALSE(git.Ran("rev-parse--verify"));
    EXPECT_FALSE(git.Ran("log"));
  }
  {
    FakeGit git;
    git.Answer("log", "", 128);
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), std::string("local git log: exit status 128") + kSuffix);
  }
  {
    // Empty output is an empty history.
    FakeGit git;
    git.Answer("log", "");
    auto got = LoadGit("/some/clone", kOneLog);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_TRUE(got->Commits.empty());
    EXPECT_EQ(got->Head, kHead);
  }
}

TEST(GitInvocation, SlicesListFromTheHeadIdAndTakeTheIdsOnStandardInput) {
  const base::RunPlan twoSlices = HistoryPlan(2, 0, true);
  const std::string a(40, 'a'), b(40, 'b');
  const std::string logA = WithNuls("|" + a + "|e@x|2024-01-02T03:04:05Z|" + b + "|");
  const std::string logB = WithNuls("|" + b + "|e@x|2024-01-01T03:04:05Z||");
  {
    // The first slice is the log of the HEAD id, ended at the second's first
    // commit; the second is given its ids.
    FakeGit git;
    git.Answer("rev-list", a + "\n" + b + "\n");
    git.Answer("log", logA + logB);
    git.Answer("log--no-walk", logB);
    git.Stay("log--no-walk");
    auto got = LoadGit("/some/clone", twoSlices);
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_EQ(got->Commits.size(), 2u);
    EXPECT_EQ(got->Commits[0].Hash, a);
    EXPECT_EQ(got->Commits[1].Hash, b);
    std::vector<std::string> prefix = {"-C", base::os::ArgumentPath("/some/clone"), "--literal-pathspecs", "-c", "core.fsmonitor=false", "-c",
                                       "log.showSignature=false"};
    std::vector<std::string> list = prefix;
    list.insert(list.end(), {"rev-list", kHead, "--"});
    EXPECT_EQ(git.Args("rev-list"), list);
    std::vector<std::string> log = prefix;
    log.insert(log.end(), {"log", "--name-status", "-z", "--format=%x00%H%x00%ae%x00%cI%x00%P", "--no-show-signature",
                           "--no-renames", "--no-ext-diff", "--no-textconv", "--diff-merges=first-parent",
                           "--no-walk=unsorted", "--stdin", "--"});
    EXPECT_EQ(git.Args("log--no-walk"), log);
    EXPECT_EQ(git.Env("log--no-walk"), git.Env("rev-list"));
    EXPECT_EQ(git.Input("log--no-walk"), b + "\n");
  }
  struct Case {
    std::string listing;
    int listingStatus;
    int logStatus;
    std::string error;
  };
  // What the listing prints goes back to git only as full ids, one a line.
  const std::vector<Case> cases = {
      {"", 128, 0, std::string("local git rev-list: exit status 128") + kSuffix},
      {a + "\n" + "--all\n", 0, 0, "invalid local Git commit list"},
      {a + "\n" + std::string(40, 'A') + "\n", 0, 0, "invalid local Git commit list"},
      {a + "\n" + b, 0, 0, "invalid local Git commit list"},
      {a + "\n" + std::string(64, 'c') + "\n", 0, 0, "invalid local Git commit list"},
      {a + "\n" + b + "\n", 0, 128, std::string("local git log: exit status 128") + kSuffix},
  };
  for (const Case& c : cases) {
    FakeGit git;
    git.Answer("rev-list", c.listing, c.listingStatus);
    git.Answer("log", logA + logB);
    git.Answer("log--no-walk", "", c.logStatus);
    auto got = LoadGit("/some/clone", twoSlices);
    ASSERT_FALSE(got.ok()) << c.listing;
    EXPECT_EQ(got.error(), c.error) << c.listing;
    EXPECT_EQ(git.Ran("log"), c.logStatus != 0) << c.listing;
    EXPECT_EQ(git.Ran("log--no-walk"), c.logStatus != 0) << c.listing;
  }
  {
    // A log that prints other commits than those listed (no git does).
    FakeGit git;
    git.Answer("rev-list", a + "\n" + b + "\n");
    git.Answer("log", logA + logB);
    git.Answer("log--no-walk", logA);
    auto got = LoadGit("/some/clone", twoSlices);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), "local Git log disagrees with its commit list");
  }
  {
    // Too few commits to pay for slices: the single log of the HEAD id.
    FakeGit git;
    git.Answer("rev-list", a + "\n" + b + "\n");
    git.Answer("log", logA + logB);
    auto got = LoadGit("/some/clone", HistoryPlan(2, 3, true));
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_TRUE(git.Ran("log"));
    EXPECT_FALSE(git.Ran("log--no-walk"));
  }
}

TEST(GitInvocation, FixedArgumentsAndFilteredEnvironment) {
#ifdef _WIN32
  // Windows names variables without regard to case, and so does the filter.
  ScopedEnv dir("git_dir", "/elsewhere/.git");
  ScopedEnv tree("Git_Work_Tree", "/elsewhere");
#else
  ScopedEnv dir("GIT_DIR", "/elsewhere/.git");
  ScopedEnv tree("GIT_WORK_TREE", "/elsewhere");
#endif
  ScopedEnv index("GIT_INDEX_FILE", "/elsewhere/index");
  ScopedEnv prompt("GIT_TERMINAL_PROMPT", "1");
  ScopedEnv protocol("GIT_ALLOW_PROTOCOL", "file:https");
  ScopedEnv keep("TM_KEEP_ME", "a=b");
  FakeGit git;
  git.Answer("log", "");
  auto got = LoadGit("/a clone/with spaces", kOneLog);
  ASSERT_TRUE(got.ok()) << got.error();

  const std::vector<std::string> prefix = {
      "-C", base::os::ArgumentPath("/a clone/with spaces"),   "--literal-pathspecs", "-c", "core.fsmonitor=false",
      "-c", "log.showSignature=false"};
  auto withPrefix = [&](std::vector<std::string> rest) {
    std::vector<std::string> all = prefix;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  EXPECT_EQ(git.Args("rev-parse--is-shallow-repository"), withPrefix({"rev-parse", "--is-shallow-repository"}));
  EXPECT_EQ(git.Args("rev-parse--verify"), withPrefix({"rev-parse", "--verify", "HEAD^{commit}"}));
  EXPECT_EQ(git.Args("log"),
            withPrefix({"log", "--name-status", "-z", "--format=%x00%H%x00%ae%x00%cI%x00%P", "--no-show-signature",
                        "--no-renames", "--no-ext-diff", "--no-textconv", "--diff-merges=first-parent", kHead, "--"}));

  for (const std::string sub : {"rev-parse--is-shallow-repository", "rev-parse--verify", "log"}) {
    std::vector<std::string> env = git.Env(sub);
    const std::vector<std::string> added = {"GIT_NO_LAZY_FETCH=1", "GIT_NO_REPLACE_OBJECTS=1", "GIT_TERMINAL_PROMPT=0",
                                            "GIT_OPTIONAL_LOCKS=0", "GIT_ALLOW_PROTOCOL="};
    ASSERT_GE(env.size(), 5u);
#ifdef _WIN32
    // The system hands the block over sorted by name: the five are there,
    // once each, wherever they sort.
    for (const std::string& entry : added) {
      const auto at = std::find(env.begin(), env.end(), entry);
      ASSERT_NE(at, env.end()) << sub << " " << entry;
      env.erase(at);
      env.push_back(entry);
    }
#endif
    EXPECT_EQ(std::vector<std::string>(env.end() - 5, env.end()), added) << sub;
    for (auto it = env.begin(); it != env.end() - 5; ++it) {
      std::string name = it->substr(0, it->find('='));
#ifdef _WIN32
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
#endif
      for (const char* banned :
           {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_TERMINAL_PROMPT", "GIT_ALLOW_PROTOCOL",
            "GIT_NO_LAZY_FETCH", "GIT_NO_REPLACE_OBJECTS", "GIT_OPTIONAL_LOCKS"}) {
        EXPECT_NE(name, banned) << sub;
      }
    }
    EXPECT_NE(std::find(env.begin(), env.end(), "TM_KEEP_ME=a=b"), env.end()) << sub;
  }
}

#ifndef _WIN32
TEST(GitInvocation, GitInTheWorkingDirectoryIsNeverRun) {
  TempDir tmp;
  Repo repo(tmp.path() / "clone");
  repo.Write("a", "a\n");
  const std::string head = repo.Commit("one");

  // Decoys in the working directory and in a relative PATH entry.
  const fs::path cwd = tmp.path() / "cwd";
  const std::string marker = (tmp.path() / "decoy-ran").string();
  WriteScript(cwd / "git", "touch '" + marker + "'\nexit 0\n");
  WriteScript(cwd / "relative" / "git", "touch '" + marker + "'\nexit 0\n");
  ScopedCwd inCwd(cwd);
  {
    ScopedEnv path("PATH", std::string(":.:relative::") + ::getenv("PATH"));
    auto got = LoadGit(repo.dir().string(), base::kRunPlan);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got->Head, head);
  }
  {
    ScopedEnv path("PATH", ".::relative");
    auto got = LoadGit(repo.dir().string(), base::kRunPlan);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(),
              std::string("local git rev-parse: exec: \"git\": executable file not found in $PATH") + kSuffix);
  }
  EXPECT_FALSE(fs::exists(marker));
}
#else
TEST(GitInvocation, GitInTheWorkingDirectoryIsNeverRun) {
  TempDir tmp;
  Repo repo(tmp.path() / "clone");
  repo.Write("a", "a\n");
  const std::string head = repo.Commit("one");

  // Decoys in the working directory and in a relative PATH entry: copies of
  // the fake git, which would leave their records in tmp and cwd.
  const fs::path cwd = tmp.path() / "cwd";
  fs::create_directories(cwd / "bin");
  fs::create_directories(cwd / "relative" / "bin");
  fs::copy_file(TM_FAKE_GIT, cwd / "git.exe");
  fs::copy_file(TM_FAKE_GIT, cwd / "bin" / "git.exe");
  fs::copy_file(TM_FAKE_GIT, cwd / "relative" / "bin" / "git.exe");
  ScopedCwd inCwd(cwd);
  {
    ScopedEnv path("PATH", std::string(".;bin;relative\\bin;;") + ::getenv("PATH"));
    auto got = LoadGit(repo.dir().string(), base::kRunPlan);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got->Head, head);
  }
  {
    ScopedEnv path("PATH", ".;;bin;relative\\bin");
    auto got = LoadGit(repo.dir().string(), base::kRunPlan);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(),
              std::string("local git rev-parse: exec: \"git\": executable file not found in %PATH%") + kSuffix);
  }
  for (const fs::path& d : {tmp.path(), cwd, cwd / "relative"}) {
    EXPECT_FALSE(fs::exists(d / "rev-parse--is-shallow-repository.args")) << d;
  }
}
#endif

TEST(GitInvocation, GitMissingFromPathFailsInRevParse) {
  TempDir empty;
  ScopedEnv path("PATH", empty.str());
  auto got = LoadGit(empty.str(), base::kRunPlan);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(),
            std::string("local git rev-parse: exec: \"git\": executable file not found in ") + kPathName + kSuffix);
}

}  // namespace
}  // namespace tallowmere::audit
