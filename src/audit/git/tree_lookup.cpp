#include "audit/git/tree_lookup.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "audit/git/run_git.h"
#include "audit/git/tree_entry.h"

namespace tallowmere::audit {

namespace {

// Trees are dropped all at once past this size; a merge rarely needs more
// than its own and its parents' trees along its paths.
constexpr std::size_t kCacheBudget = 64u << 20;
// Far beyond any real commit or tree; a larger claim is no answer of git's.
constexpr std::size_t kMaxObject = 1u << 30;
constexpr std::size_t kMaxBuffered = 1u << 20;

base::Error invalidEntry() { return base::Fail("invalid local Git tree entry"); }

bool isLowerHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A full SHA-1 or SHA-256 object id, as git log prints them.
bool isFullId(std::string_view id) { return (id.size() == 40 || id.size() == 64) && isLowerHex(id); }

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

base::Result<std::string> singleLookup(const std::string& repo, const std::string& commit, const std::string& path) {
  // --full-tree: the log's paths are relative to the top of the clone, while
  // ls-tree would otherwise take them relative to the directory given with -C.
  auto out = runGit(repo, {"ls-tree", "--full-tree", "-z", commit, "--", path});
  if (!out) return std::move(out).takeError();
  return treeEntryObjectId(*out);
}

std::string hex(std::string_view raw) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(raw.size() * 2);
  for (const char c : raw) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace

TreeLookup::TreeLookup(std::string repo) : repo_(std::move(repo)) {}

base::Result<std::string> TreeLookup::ObjectId(const std::string& commit, const std::string& path) {
  if (!isFullId(commit) || walkDiffers(path)) return singleLookup(repo_, commit, path);
  auto root = rootTree(commit);
  if (!root) return std::move(root).takeError();
  const std::size_t rawSize = commit.size() / 2;
  std::string id = std::move(*root);
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view name =
        std::string_view(path).substr(start, slash == std::string::npos ? slash : slash - start);
    auto t = tree(id);
    if (!t) return std::move(t).takeError();
    const Tree& here = **t;
    const auto found = here.entries.find(name);
    if (found == here.entries.end()) return std::string();
    // The entry was checked when the tree was read: "<octal mode> <name>\0<raw id>".
    const std::string_view entry = std::string_view(here.content).substr(found->second);
    const std::size_t space = entry.find(' ');
    unsigned mode = 0;
    std::from_chars(entry.data(), entry.data() + space, mode, 8);
    const std::size_t nul = entry.find('\0', space);
    id = hex(entry.substr(nul + 1, rawSize));
    if (slash == std::string::npos) return id;
    // ls-tree descends into directories only: a path through a file, a
    // symbolic link or a submodule names nothing.
    if ((mode & 0170000u) != 0040000u) return std::string();
    start = slash + 1;
  }
}

base::Status TreeLookup::Close() {
  if (!started_) return {};
  started_ = false;
  const base::os::ProcessResult result = child_.Wait();
  if (!result.Succeeded()) return gitFailure("cat-file", base::os::FailureText(result));
  if (pos_ != buffer_.size() || !result.output.empty()) return invalidEntry();
  return {};
}

base::Result<std::string> TreeLookup::rootTree(const std::string& commit) {
  if (auto found = rootTrees_.find(commit); found != rootTrees_.end()) return found->second;
  auto content = fetch(commit, "commit");
  if (!content) return std::move(content).takeError();
  // A commit object opens with "tree <id>\n", the id as long as the commit's.
  const std::string_view text = *content;
  if (text.size() < commit.size() + 6 || text.substr(0, 5) != "tree " || text[5 + commit.size()] != '\n' ||
      !isLowerHex(text.substr(5, commit.size()))) {
    return invalidEntry();
  }
  makeRoom(commit.size() * 3);
  std::string root(text.substr(5, commit.size()));
  rootTrees_.emplace(commit, root);
  return root;
}

base::Result<const TreeLookup::Tree*> TreeLookup::tree(const std::string& id) {
  if (auto found = trees_.find(id); found != trees_.end()) return &found->second;
  auto content = fetch(id, "tree");
  if (!content) return std::move(content).takeError();
  makeRoom(content->size() * 3);
  // The node's address is stable, so the index may point into its content.
  Tree& t = trees_[id];
  t.content = std::move(*content);
  const std::string_view c = t.content;
  const std::size_t rawSize = id.size() / 2;
  std::size_t pos = 0;
  while (pos < c.size()) {
    const std::size_t space = c.find(' ', pos);
    if (space == std::string_view::npos || space == pos ||
        !std::all_of(c.begin() + pos, c.begin() + space, [](char d) { return d >= '0' && d <= '7'; }) ||
        space - pos > 6) {
      trees_.erase(id);
      return invalidEntry();
    }
    const std::size_t nul = c.find('\0', space + 1);
    if (nul == std::string_view::npos || nul == space + 1 || c.size() - (nul + 1) < rawSize) {
      trees_.erase(id);
      return invalidEntry();
    }
    t.entries.emplace(c.substr(space + 1, nul - space - 1), pos);
    pos = nul + 1 + rawSize;
  }
  return &t;
}

void TreeLookup::makeRoom(std::size_t bytes) {
  if (cachedBytes_ + bytes > kCacheBudget) {
    trees_.clear();
    rootTrees_.clear();
    cachedBytes_ = 0;
  }
  cachedBytes_ += bytes;
}

base::Status TreeLookup::start() {
  base::os::Command command{"git", gitArguments(repo_, {"cat-file", "--batch"}),
                            gitEnvironment(base::os::Environ())};
  std::string error;
  if (!child_.Start(command, error)) return gitFailure("cat-file", error);
  started_ = true;
  return {};
}

bool TreeLookup::fill(std::size_t want) {
  while (buffer_.size() - pos_ < want) {
    if (!child_.Read(buffer_)) return false;
  }
  return true;
}

base::Error TreeLookup::childFailed() {
  started_ = false;
  const base::os::ProcessResult result = child_.Wait();
  child_.Kill();
  return gitFailure("cat-file", result.Succeeded() ? "unexpected end of output" : base::os::FailureText(result));
}

base::Result<std::string> TreeLookup::fetch(const std::string& id, std::string_view type) {
  if (!started_) {
    if (auto s = start(); !s) return std::move(s).takeError();
  }
  child_.Write(id + "\n");
  std::size_t newline;
  while ((newline = buffer_.find('\n', pos_)) == std::string::npos) {
    if (buffer_.size() - pos_ > 256 || !fill(buffer_.size() - pos_ + 1)) {
      if (buffer_.size() - pos_ > 256) return invalidEntry();
      return childFailed();
    }
  }
  const std::string_view header = std::string_view(buffer_).substr(pos_, newline - pos_);
  pos_ = newline + 1;
  // "<id> missing": the clone lacks an object that ls-tree would need too.
  if (header == id + " missing") return gitFailure("cat-file", "object " + id + " missing");
  // "<id> <type> <size>", then the content and a line feed.
  const std::size_t first = header.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : header.find(' ', first + 1);
  if (second == std::string_view::npos || header.substr(0, first) != id ||
      header.substr(first + 1, second - first - 1) != type) {
    return invalidEntry();
  }
  const std::string_view sizeText = header.substr(second + 1);
  std::size_t size = 0;
  const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (sizeText.empty() || ec != std::errc() || end != sizeText.data() + sizeText.size() || size > kMaxObject) {
    return invalidEntry();
  }
  if (!fill(size + 1)) return childFailed();
  if (buffer_[pos_ + size] != '\n') return invalidEntry();
  std::string content = buffer_.substr(pos_, size);
  pos_ += size + 1;
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ > kMaxBuffered) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  return content;
}

}  // namespace tallowmere::audit
