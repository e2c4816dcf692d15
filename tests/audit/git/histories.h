#pragma once

// Real histories shared by the Git loader tests.
#include <filesystem>
#include <string>
#include <vector>

#include "git_fixture.h"

namespace tallowmere::testing {

// Files whose names look like revisions, hold blanks, tabs, line breaks,
// colons and backslashes, start with a dash or are not UTF-8; a symbolic
// link, a submodule whose commits the clone does not hold, and a path that
// is a file on one branch and a directory on the other. Merges: one with
// resolved conflicts and an octopus.
struct AwkwardHistory {
  Scratch tmp;
  Repo repo{tmp.path() / "clone"};
  Repo sub{tmp.path() / "clone" / "sub"};
  const std::vector<std::string> names = {
      "plain",  "dir/a",       "dir/deep/b",    "sp ace",     "tab\there", "new\nline", "-dash", "co:lon",
      "back\\slash", "bad\xff\xfe", "HEAD",     "@{0}",       "main~1",    "dir/HEAD:x", "x",     "fresh"};

  AwkwardHistory() {
    sub.Write("s", "1\n");
    sub.Commit("sub one");
    for (const std::string& n : names) {
      if (n != "fresh") repo.Write(n, "base " + n + "\n");
    }
    std::filesystem::create_symlink("plain", repo.dir() / "link");
    repo.Commit("base");

    repo.Git({"checkout", "-q", "-b", "side"});
    for (const std::string n : {"sp ace", "tab\there", "new\nline", "-dash", "co:lon", "back\\slash", "bad\xff\xfe",
                                 "HEAD", "@{0}", "main~1", "dir/HEAD:x"}) {
      repo.Write(n, "side " + n + "\n");
    }
    std::filesystem::remove(repo.dir() / "x");
    repo.Write("x/inner", "now a directory\n");
    std::filesystem::remove(repo.dir() / "link");
    std::filesystem::create_symlink("dir/a", repo.dir() / "link");
    sub.Write("s", "2\n");
    sub.Commit("sub two");
    repo.Commit("side");

    repo.Git({"checkout", "-q", "main"});
    repo.Write("plain", "main plain\n");
    repo.Write("HEAD", "main HEAD\n");
    repo.Write("co:lon", "main colon\n");
    repo.Commit("main");
    // Conflicts in HEAD and co:lon, resolved by hand; the rest comes from
    // the side, "plain" from main.
    repo.Run({"merge", "-q", "--no-ff", "side"});
    repo.Write("HEAD", "resolved\n");
    repo.Write("co:lon", "resolved\n");
    repo.Git({"add", "-A"});
    repo.Git({"commit", "-q", "-m", "conflicted merge"});

    for (const char* b : {"b1", "b2", "b3"}) repo.Git({"branch", b});
    repo.Git({"checkout", "-q", "b1"});
    repo.Write("dir/a", "b1\n");
    repo.Commit("b1");
    repo.Git({"checkout", "-q", "b2"});
    std::filesystem::remove(repo.dir() / "new\nline");
    repo.Commit("b2");
    repo.Git({"checkout", "-q", "b3"});
    repo.Write("fresh", "b3\n");
    repo.Write("dir/deep/b", "b3\n");
    repo.Commit("b3");
    repo.Git({"checkout", "-q", "main"});
    repo.Git({"merge", "-q", "--no-ff", "-m", "octopus", "b1", "b2", "b3"});
  }
};

}  // namespace tallowmere::testing
