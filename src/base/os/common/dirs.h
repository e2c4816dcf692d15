#pragma once

#include <memory>
#include <string>

// MkdirAll and MakeUniqueDir (fs.h) and StagingDir (staging_dir.h) are
// written once, in dirs.cpp, over the few directory calls below, which each
// platform's fs.cpp supplies. Internal to base/os.
namespace tallowmere::base::os::common {

// What making one directory came to; reason is the system's, in the words
// file errors use (see PathError), for kExists and kFailed.
struct DirMade {
  enum Outcome { kMade, kExists, kFailed };
  Outcome outcome = kMade;
  std::string reason;
};

// Makes directories with one mode. What the mode needs is prepared once, when
// the object is made: on Windows the security of an owner-only mode (see
// windows/security.h), which can fail; on POSIX nothing.
class DirMaker {
 public:
  explicit DirMaker(unsigned mode);
  ~DirMaker();
  DirMaker(const DirMaker&) = delete;
  DirMaker& operator=(const DirMaker&) = delete;

  // The system's reason the mode could not be prepared; empty when it was.
  const std::string& unprepared() const;
  // Makes the directory at path, inside a directory that exists; kExists
  // when anything already stands at that name. requires: prepared.
  DirMade Make(const std::string& path) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// What stands at path; a failed look counts as nothing. followLink: whether a
// final symbolic link is followed (POSIX; a Windows link's own attributes
// say whether it is a directory).
enum class Standing { kNothing, kDirectory, kOther };
Standing LookUp(const std::string& path, bool followLink);

// The system's reason, as DirMade gives it, why something other than a
// directory cannot serve as one.
std::string NotADirectory();

// The directory that path names an entry of, by the platform's separators,
// as MkdirAll makes it before path; empty when there is none to make (a bare
// name, or one just below a root).
std::string ParentDir(const std::string& path);

}  // namespace tallowmere::base::os::common
