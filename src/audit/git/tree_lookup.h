#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/os/process.h"
#include "base/result.h"

namespace tallowmere::audit {

// Looks paths up in commits with the answer `git ls-tree --full-tree -z
// COMMIT -- PATH` gives (the id of the entry at PATH, relative to the top of
// the clone, or nothing), but through one `git cat-file --batch` child for
// all lookups instead of one process each. The child, started with the same
// prefix and environment as every git call, is asked only for commits and
// trees by their full ids; the path is walked here, one tree entry name at a
// time, so no form of path needs quoting and gitlinks, symbolic links and
// directories come out as ls-tree shows them. Trees are cached by id, within
// a bound, since a merge and its parents share most of theirs.
//
// The child starts with the first lookup, so a history without merges runs
// none. It ends with Close, or is killed and reaped when the object goes
// (also after a failure), so nothing outlives the owner.
class TreeLookup {
 public:
  explicit TreeLookup(std::string repo);
  ~TreeLookup() = default;
  TreeLookup(const TreeLookup&) = delete;
  TreeLookup& operator=(const TreeLookup&) = delete;

  // The object id at `path` in `commit` (a full id), empty when no entry
  // is there. Fails with "invalid local Git tree entry" for an answer or a
  // tree that is not of the expected form, and with the "local git cat-file:
  // ..." line when the child cannot start, dies or misses an object. A path
  // that a tree walk would read differently from ls-tree (an empty, "." or
  // ".." component) is looked up with ls-tree itself.
  base::Result<std::string> ObjectId(const std::string& commit, const std::string& path);

  // Closes the child's input and waits for its end; a child that then fails
  // fails the lookup as a whole.
  base::Status Close();

 private:
  struct Tree {
    std::string content;
    // Entry name -> offset of its mode in `content`; the first of equal
    // names wins, as ls-tree lists it first.
    std::unordered_map<std::string_view, std::size_t> entries;
  };
  base::Result<std::string> rootTree(const std::string& commit);
  base::Result<const Tree*> tree(const std::string& id);
  base::Result<std::string> fetch(const std::string& id, std::string_view type);
  base::Status start();
  base::Error childFailed();
  bool fill(std::size_t want);
  void makeRoom(std::size_t bytes);

  std::string repo_;
  base::os::ChildProcess child_;
  bool started_ = false;
  std::string buffer_;  // answers read but not yet taken, from pos_ on
  std::size_t pos_ = 0;
  std::unordered_map<std::string, Tree> trees_;
  std::unordered_map<std::string, std::string> rootTrees_;
  std::size_t cachedBytes_ = 0;
};

}  // namespace tallowmere::audit
