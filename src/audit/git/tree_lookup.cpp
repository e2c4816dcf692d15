#include "audit/git/tree_lookup.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>
#include <utility>
#include <vector>

#include "audit/git/run_git.h"
#include "audit/git/tree_entry.h"
#include "base/digest.h"
#include "base/text.h"

namespace tallowmere::audit {

namespace {

// Trees are dropped all at once past this size; a merge rarely needs more
// than its own and its parents' trees along its paths.
constexpr std::size_t kCacheBudget = 64u << 20;
// Far beyond any real commit or tree; a larger claim is no answer of git's.
constexpr std::size_t kMaxObject = 1u << 30;
constexpr std::size_t kMaxBuffered = 1u << 20;
// "<64-digit id> <type> <size>" fits many times over.
constexpr std::size_t kMaxHeader = 256;
// git's exit status for an option it does not know.
constexpr int kUsageError = 129;
// git keeps up to 96 MiB of delta bases by default. Lookups mostly read each
// tree once, so a cache that size is filled and never reused: a third of the
// child's time went to fresh pages and allocation. Within this bound the
// memory is reused, and merge-heavy clones with large trees lose nothing.
constexpr const char* kDeltaBaseCache = "core.deltaBaseCacheLimit=32m";

base::Error invalidEntry() { return base::Fail("invalid local Git tree entry"); }

// A full SHA-1 or SHA-256 object id, as git log prints them.
bool isFullId(std::string_view id) { return (id.size() == 40 || id.size() == 64) && base::isLowerHex(id); }

// Paths the walk would read otherwise than ls-tree, which normalises its
// path argument (collapsing "//", "." and ".."). git never records such
// paths; only a hand-made tree could.
bool walkDiffers(std::string_view path) {
  if (path.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty() || part == "." || part == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

base::Result<std::string> singleLookup(const std::string& repo, const std::string& commit, const std::string& path,
                                       std::stop_token stop) {
  // --full-tree: the log's paths are relative to the top of the clone, while
  // ls-tree would otherwise take them relative to the directory given with -C.
  auto out = runGit(repo, {"ls-tree", "--full-tree", "-z", commit, "--", path}, std::move(stop));
  if (!out) return std::move(out).takeError();
  return treeEntryObjectId(*out);
}

}  // namespace

TreeLookup::TreeLookup(std::string repo, std::stop_token stop) : repo_(std::move(repo)), stop_(std::move(stop)) {}

base::Status TreeLookup::Prefetch(const std::vector<Query>& queries) {
  struct Walk {
    const Query* query;
    std::string tree;
    std::size_t start;
  };
  // What earlier lookups needed gives way to what these will need.
  objects_.clear();
  cachedBytes_ = 0;
  std::vector<std::string> wanted;
  std::unordered_set<std::string_view> seen;
  auto want = [&](const std::string& id) {
    if (objects_.count(id) == 0 && seen.insert(id).second) wanted.push_back(id);
  };
  for (const Query& q : queries) {
    if (isFullId(q.commit) && !walkDiffers(q.path)) want(q.commit);
  }
  std::vector<Walk> walks;
  if (auto s = request(wanted); !s) return s;
  for (const Query& q : queries) {
    if (!isFullId(q.commit) || walkDiffers(q.path)) continue;
    const auto found = objects_.find(q.commit);
    if (found == objects_.end()) continue;
    auto root = rootOf(q.commit, found->second);
    if (root) walks.push_back({&q, std::move(*root), 0});
  }
  // One level of every walk per round trip.
  while (!walks.empty()) {
    wanted.clear();
    seen.clear();
    for (const Walk& w : walks) want(w.tree);
    if (auto s = request(wanted); !s) return s;
    std::vector<Walk> deeper;
    for (Walk& w : walks) {
      const auto found = objects_.find(w.tree);
      if (found == objects_.end()) continue;  // dropped to stay within the cache's bound
      const std::string& path = w.query->path;
      const std::size_t slash = path.find('/', w.start);
      if (slash == std::string::npos) continue;
      auto step = entry(found->second, std::string_view(path).substr(w.start, slash - w.start),
                        w.query->commit.size() / 2);
      if (!step || !step->isTree) continue;
      deeper.push_back({w.query, std::move(step->id), slash + 1});
    }
    walks = std::move(deeper);
  }
  return {};
}

base::Result<std::string> TreeLookup::ObjectId(const std::string& commit, const std::string& path) {
  if (!isFullId(commit) || walkDiffers(path)) return singleLookup(repo_, commit, path, stop_);
  auto head = object(commit);
  if (!head) return std::move(head).takeError();
  auto root = rootOf(commit, **head);
  if (!root) return std::move(root).takeError();
  std::string id = std::move(*root);
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    auto t = object(id);
    if (!t) return std::move(t).takeError();
    auto step = entry(**t, std::string_view(path).substr(start, slash == std::string::npos ? slash : slash - start),
                      commit.size() / 2);
    if (!step) return std::move(step).takeError();
    if (slash == std::string::npos || step->id.empty()) return std::move(step->id);
    // ls-tree descends into directories only: a path through a file, a
    // symbolic link or a submodule names nothing.
    if (!step->isTree) return std::string();
    id = std::move(step->id);
    start = slash + 1;
  }
}

base::Status TreeLookup::Close() {
  if (!started_) return {};
  started_ = false;
  const base::os::ProcessResult result = child_->Wait();
  if (!result.Succeeded()) return gitFailure("cat-file", base::os::FailureText(result));
  if (pos_ != buffer_.size() || !result.output.empty()) return invalidEntry();
  return {};
}

// What a commit object names as its root tree: "tree <id>\n" opens it, the
// id as long as the commit's.
base::Result<std::string> TreeLookup::rootOf(const std::string& commit, const Object& o) {
  if (o.missing) return gitFailure("cat-file", "object " + commit + " missing");
  const std::string_view text = o.content;
  if (o.type != "commit" || text.size() < commit.size() + 6 || text.substr(0, 5) != "tree " ||
      text[5 + commit.size()] != '\n' || !base::isLowerHex(text.substr(5, commit.size()))) {
    return invalidEntry();
  }
  return std::string(text.substr(5, commit.size()));
}

base::Result<TreeLookup::Step> TreeLookup::entry(Object& tree, std::string_view name, std::size_t rawSize) {
  if (tree.missing) return gitFailure("cat-file", "object missing");
  if (tree.type != "tree") return invalidEntry();
  if (!tree.indexed) {
    // "<octal mode> <name>\0<raw id>", over and over.
    tree.indexed = true;
    const std::string_view c = tree.content;
    std::size_t pos = 0;
    while (pos < c.size()) {
      const std::size_t space = c.find(' ', pos);
      if (space == std::string_view::npos || space == pos || space - pos > 6 ||
          !std::all_of(c.begin() + pos, c.begin() + space, [](char d) { return d >= '0' && d <= '7'; })) {
        tree.entries.clear();
        return invalidEntry();
      }
      const std::size_t nul = c.find('\0', space + 1);
      if (nul == std::string_view::npos || nul == space + 1 || c.size() - (nul + 1) < rawSize) {
        tree.entries.clear();
        return invalidEntry();
      }
      tree.entries.emplace_back(c.substr(space + 1, nul - space - 1), pos);
      pos = nul + 1 + rawSize;
    }
    tree.valid = true;
  }
  if (!tree.valid) return invalidEntry();
  // A scan in tree order: cheaper than sorting trees of thousands of entries
  // that are mostly looked into once or twice, and the first of equal names
  // is the one found.
  const auto found = std::find_if(tree.entries.begin(), tree.entries.end(),
                                  [&](const auto& e) { return e.first == name; });
  if (found == tree.entries.end()) return Step{};
  const std::string_view e = std::string_view(tree.content).substr(found->second);
  const std::size_t space = e.find(' ');
  unsigned mode = 0;
  std::from_chars(e.data(), e.data() + space, mode, 8);
  const std::size_t nul = e.find('\0', space);
  return Step{base::LowerHex(e.substr(nul + 1, rawSize)), (mode & 0170000u) == 0040000u};
}

base::Result<TreeLookup::Object*> TreeLookup::object(const std::string& id) {
  auto found = objects_.find(id);
  if (found == objects_.end()) {
    if (auto s = request({id}); !s) return std::move(s).takeError();
    found = objects_.find(id);
  }
  if (found->second.missing) return gitFailure("cat-file", "object " + id + " missing");
  return &found->second;
}

void TreeLookup::makeRoom(std::size_t bytes) {
  if (cachedBytes_ + bytes > kCacheBudget) {
    objects_.clear();
    cachedBytes_ = 0;
  }
  cachedBytes_ += bytes;
}

base::Status TreeLookup::start() {
  std::vector<std::string> subcommand = {"-c", kDeltaBaseCache, "cat-file"};
  if (commands_) {
    subcommand.insert(subcommand.end(), {"--batch-command", "--buffer"});
  } else {
    subcommand.emplace_back("--batch");
  }
  // The callback goes first, so that a stop never reaches a child being replaced.
  interrupt_.reset();
  child_.emplace();
  std::string error;
  if (!child_->Start(gitCommand(repo_, subcommand), error)) return gitFailure("cat-file", error);
  started_ = true;
  answered_ = false;
  // Runs at once if the stop came before the start.
  interrupt_.emplace(stop_, [this] { child_->Interrupt(); });
  return {};
}

bool TreeLookup::fill(std::size_t want) {
  while (buffer_.size() - pos_ < want) {
    if (!child_->Read(buffer_)) return false;
  }
  return true;
}

base::Error TreeLookup::childFailed() {
  started_ = false;
  const base::os::ProcessResult result = child_->Wait();
  child_->Kill();
  if (commands_ && !answered_ && buffer_.empty() && result.output.empty() && result.exitCode == kUsageError) {
    commands_ = false;
    retry_ = true;
  }
  return gitFailure("cat-file", result.Succeeded() ? "unexpected end of output" : base::os::FailureText(result));
}

std::string TreeLookup::questions(const std::vector<std::string>& ids) const {
  std::string text;
  text.reserve(ids.size() * (ids.front().size() + 10) + 6);
  for (const std::string& id : ids) {
    if (commands_) text += "contents ";
    text += id;
    text += '\n';
  }
  if (commands_) text += "flush\n";
  return text;
}

base::Status TreeLookup::request(const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  if (!started_) {
    if (auto s = start(); !s) return s;
  }
  // All questions go out at once; the child answers while the rest are still
  // being written, or, with batch commands, all of them at the flush.
  child_->Write(questions(ids));
  for (const std::string& id : ids) {
    if (auto s = readAnswer(id); !s) {
      // Only once: the second child runs --batch.
      if (!std::exchange(retry_, false)) return s;
      return request(ids);
    }
  }
  return {};
}

base::Status TreeLookup::readAnswer(const std::string& id) {
  std::size_t newline;
  while ((newline = buffer_.find('\n', pos_)) == std::string::npos) {
    if (buffer_.size() - pos_ > kMaxHeader) return invalidEntry();
    if (!fill(buffer_.size() - pos_ + 1)) return childFailed();
  }
  const std::string_view header = std::string_view(buffer_).substr(pos_, newline - pos_);
  Object o;
  // "<id> missing": kept, and a failure only for a lookup that needs it.
  if (header == id + " missing") {
    pos_ = newline + 1;
    o.missing = true;
  } else {
    // "<id> <type> <size>", then the content and a line feed.
    const std::size_t first = header.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : header.find(' ', first + 1);
    if (second == std::string_view::npos || second == first + 1 || header.substr(0, first) != id) {
      return invalidEntry();
    }
    o.type = std::string(header.substr(first + 1, second - first - 1));
    const std::string_view sizeText = header.substr(second + 1);
    std::size_t size = 0;
    const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (sizeText.empty() || ec != std::errc() || end != sizeText.data() + sizeText.size() || size > kMaxObject) {
      return invalidEntry();
    }
    pos_ = newline + 1;
    if (!fill(size + 1)) return childFailed();
    if (buffer_[pos_ + size] != '\n') return invalidEntry();
    o.content = buffer_.substr(pos_, size);
    pos_ += size + 1;
  }
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ > kMaxBuffered) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  answered_ = true;
  makeRoom(o.content.size() * 2 + id.size() * 2 + 128);
  objects_.insert_or_assign(id, std::move(o));
  return {};
}

}  // namespace tallowmere::audit
