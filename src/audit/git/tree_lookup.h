#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/os/process.h"
#include "base/result.h"

namespace tallowmere::audit {

// Looks paths up in commits with the answer `git ls-tree --full-tree -z
// COMMIT -- PATH` gives (the id of the entry at PATH, relative to the top of
// the clone, or nothing), but through one `git cat-file` child for all
// lookups instead of one process each. The child, started with the same
// prefix and environment as every git call, is asked only for commits and
// trees by their full ids; the path is walked here, one tree entry name at a
// time, so no form of path needs quoting and gitlinks, symbolic links and
// directories come out as ls-tree shows them. Objects are cached by id,
// within a bound, since a merge and its parents share most of their trees.
//
// The child runs `--batch-command --buffer`, which answers a round of
// questions in large writes once told to flush; a git older than that (2.36)
// rejects the option before answering anything, and the lookup then starts
// `--batch`, which answers each object as it comes, and asks again.
//
// Prefetch asks for the objects of many lookups at once, level by level, so
// that a round trip to the child serves thousands of them; ObjectId then
// answers from the cache and asks for whatever is still missing one object
// at a time. An object that only a prefetch wanted is never the cause of a
// failure: what is wrong with it counts only when a lookup walks through it.
//
// The child starts with the first request, so a history without merges runs
// none. It ends with Close, or is killed and reaped when the object goes
// (also after a failure), so nothing outlives the owner. A stop requested
// through `stop`, from any thread, ends it at once: the lookup then fails.
class TreeLookup {
 public:
  explicit TreeLookup(std::string repo, std::stop_token stop = {});
  TreeLookup(const TreeLookup&) = delete;
  TreeLookup& operator=(const TreeLookup&) = delete;

  struct Query {
    std::string commit;
    std::string path;
  };

  // Fetches the commits and trees that these lookups walk through. Fails
  // only when the child cannot start, dies or answers out of protocol.
  base::Status Prefetch(const std::vector<Query>& queries);

  // The object id at `path` in `commit` (a full id), empty when no entry
  // is there. Fails with "invalid local Git tree entry" for an answer or an
  // object that is not of the expected form, and with the "local git
  // cat-file: ..." line when the child cannot start, dies or misses an
  // object. A path that a tree walk would read differently from ls-tree (an
  // empty, "." or ".." component) is looked up with ls-tree itself.
  base::Result<std::string> ObjectId(const std::string& commit, const std::string& path);

  // Closes the child's input and waits for its end; a child that then fails
  // fails the lookup as a whole.
  base::Status Close();

 private:
  // One answer of the child, as it came.
  struct Object {
    bool missing = false;
    std::string type;
    std::string content;
    // For a tree, once read: (entry name, offset of its mode in `content`)
    // in tree order, since the first of equal names is the one ls-tree
    // lists first.
    bool indexed = false;
    bool valid = false;
    std::vector<std::pair<std::string_view, std::size_t>> entries;
  };
  struct Step {
    std::string id;  // the tree to look in; empty when nothing is there
    bool isTree = false;
  };

  static base::Result<std::string> rootOf(const std::string& commit, const Object& o);
  static base::Result<Step> entry(Object& tree, std::string_view name, std::size_t rawSize);
  base::Result<Object*> object(const std::string& id);
  base::Status request(const std::vector<std::string>& ids);
  base::Status readAnswer(const std::string& id);
  base::Status start();
  base::Error childFailed();
  std::string questions(const std::vector<std::string>& ids) const;
  bool fill(std::size_t want);
  void makeRoom(std::size_t bytes);

  std::string repo_;
  std::stop_token stop_;
  // A fresh one for each start: the first git may not know the batch
  // commands.
  std::optional<base::os::ChildProcess> child_;
  // After the child, so that it is gone before the child is.
  std::optional<std::stop_callback<std::function<void()>>> interrupt_;
  bool started_ = false;
  bool commands_ = true;   // --batch-command --buffer, else --batch
  bool answered_ = false;  // the running child has answered something
  bool retry_ = false;     // it knew no batch commands: ask again with --batch
  std::string buffer_;  // answers read but not yet taken, from pos_ on
  std::size_t pos_ = 0;
  std::unordered_map<std::string, Object> objects_;
  std::size_t cachedBytes_ = 0;
};

}  // namespace tallowmere::audit
