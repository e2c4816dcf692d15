#pragma once

// Helpers for the Git loader tests: real repositories built with fixed
// identities and dates, and scoped changes to the process's environment and
// working directory (the loader reads both). Scratch directories and files
// come from tests/support.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/os/process.h"
#include "base/run_plan.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace tallowmere::testing {

namespace fs = std::filesystem;

// The name some Git-driven runs give their scratch directory.
using Scratch = TempDir;

// A plan that reads the history by `slices` logs (one for a single log) from
// `fromCommits` commits on, whatever the machine's cores; with `listFirst`
// the commits are listed before the first log starts.
inline base::RunPlan HistoryPlan(unsigned slices, std::size_t fromCommits = 0, bool listFirst = false) {
  base::RunPlan plan;
  plan.historySlices = slices;
  plan.commitsForHistorySlices = fromCommits;
  plan.historyListedFirst = listFirst;
  return plan;
}

// The non-empty parts of `s` between separators.
inline std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      if (i > start) out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Some histories hold file names no Windows folder can (line breaks, tabs,
// colons, backslashes, bytes that are not UTF-8). The fixture builds them
// through the work tree, so those tests run on POSIX only; what they check,
// the reading of git's answers, does not depend on the platform.
#ifdef _WIN32
#define SKIP_WITH_NAMES_WINDOWS_CANNOT_HOLD() GTEST_SKIP() << "the history holds file names Windows cannot create"
#else
#define SKIP_WITH_NAMES_WINDOWS_CANNOT_HOLD() static_cast<void>(0)
#endif

// Sets (or with nullopt removes) one variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    apply(value);
  }
  ~ScopedEnv() { apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void apply(const std::optional<std::string>& v) {
#ifdef _WIN32
    // An empty value removes the variable: Windows keeps no empty ones.
    ::_putenv_s(name_.c_str(), v ? v->c_str() : "");
#else
    if (v) {
      ::setenv(name_.c_str(), v->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  fs::path old_;
};

// The author and the dates of one commit.
struct Who {
  std::string email = "dev@example.com";
  std::string authorDate = "2024-01-02T03:04:05+00:00";
  std::string committerDate = "2024-01-02T03:04:05+00:00";
};

// A real repository driven by the real git, isolated from the user's and the
// system's configuration, with fixed identities and dates per commit.
class Repo {
 public:
  explicit Repo(fs::path dir) : dir_(std::move(dir)), home_(dir_.string() + "-home") {
    fs::create_directories(dir_);
    fs::create_directories(home_);
    Git({"init", "-q", "-b", "main"});
  }
  ~Repo() {
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  Repo(const Repo&) = delete;
  Repo& operator=(const Repo&) = delete;

  const fs::path& dir() const { return dir_; }

  // Runs git in the repository; fails the test on a non-zero exit.
  std::string Git(const std::vector<std::string>& args, const Who& who = Who{}) {
    const base::os::ProcessResult r = Run(args, who);
    EXPECT_TRUE(r.Succeeded()) << "git " << args[0] << ": " << base::os::FailureText(r) << "\n" << r.errorOutput;
    return r.output;
  }

  base::os::ProcessResult Run(const std::vector<std::string>& args, const Who& who = Who{}) {
    std::vector<std::string> full = {"-C", dir_.string()};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (const std::string& e : base::os::Environ()) {
      if (e.rfind("GIT_", 0) != 0 && e.rfind("HOME=", 0) != 0) env.push_back(e);
    }
    env.push_back("HOME=" + home_.string());
    env.push_back("GIT_CONFIG_NOSYSTEM=1");
    env.push_back("GIT_AUTHOR_NAME=Dev");
    env.push_back("GIT_AUTHOR_EMAIL=" + who.email);
    env.push_back("GIT_AUTHOR_DATE=" + who.authorDate);
    env.push_back("GIT_COMMITTER_NAME=Committer");
    env.push_back("GIT_COMMITTER_EMAIL=committer@example.com");
    env.push_back("GIT_COMMITTER_DATE=" + who.committerDate);
    return base::os::RunProcess({"git", full, env});
  }

  // rel is UTF-8 (a narrow path on Windows would be read in the ANSI code page).
  void Write(const std::string& rel, const std::string& bytes) {
    WriteFileBytes(dir_ / fs::path(std::u8string(rel.begin(), rel.end())), bytes);
  }

  // Stages everything and commits; returns the new commit id.
  std::string Commit(const std::string& message, const Who& who = Who{}) {
    Git({"add", "-A"});
    Git({"commit", "-q", "--allow-empty", "-m", message}, who);
    return Head();
  }

  std::string Head() {
    std::string id = Git({"rev-parse", "HEAD"});
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
  }

 private:
  fs::path dir_;
  fs::path home_;
};

}  // namespace tallowmere::testing
