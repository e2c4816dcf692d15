#pragma once

#include <string>
#include <string_view>

#include "base/os/fs.h"
#include "base/result.h"

namespace tallowmere::base::os {

// A directory made new to be filled and then renamed into place whole, which
// an interrupted run never leaves behind (see interrupt.h). The object owns
// the directory until RenameTo succeeds: destroying it before then removes the
// directory with everything in it, ignoring the removal's own errors (the
// error that ended the caller's work matters more). Files made by Create must
// be closed or destroyed before RenameTo and before the object is destroyed
// (Windows neither renames nor removes a directory holding an open file).
// Making, renaming and removing it, and making and closing its files, are
// each one step that an interrupt's clean-up never cuts in half.
class StagingDir {
 public:
  // Makes the directory exactly as MakeUniqueDir does (prefix plus a random
  // decimal number, at most 10000 draws, mode), with its errors.
  static Result<StagingDir> Make(const std::string& parent, const std::string& prefix, unsigned mode);

  StagingDir(StagingDir&& other) noexcept;
  StagingDir& operator=(StagingDir&&) = delete;
  StagingDir(const StagingDir&) = delete;
  StagingDir& operator=(const StagingDir&) = delete;
  ~StagingDir();

  // The directory's path as made (parent, separator, name); empty once renamed.
  const std::string& path() const { return path_; }

  // A new file of that name directly inside the directory, as NewFile::Create
  // makes it, with its errors. Until it is closed (or destroyed) an interrupt
  // closes it before removing the directory; its writes wait while the
  // clean-up runs, so they never reach a closed file.
  Result<NewFile> Create(std::string_view name, unsigned mode);

  // Renames the directory to to, never replacing anything there: the
  // contract and messages of RenameNoReplace. On success the directory is no
  // longer the object's: nothing removes it, an interrupt included.
  Status RenameTo(const std::string& to);

 private:
  explicit StagingDir(std::string path);

  std::string path_;  // owned directory; empty once renamed or moved from
};

}  // namespace tallowmere::base::os
