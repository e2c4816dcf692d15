#pragma once

#include <string>
#include <string_view>

#include "base/os/fs.h"
#include "base/os/staging_dir.h"
#include "base/result.h"
#include "render/generate.h"

namespace tallowmere::render {

// One new output directory in the making: the target checked and a staging
// directory made beside it, filled with new files, then renamed into place
// by a single rename that never replaces an existing path. The object owns
// the staging directory: every way out that is not Publish removes it with
// everything in it (a failed removal is ignored: the error that ended the
// publication matters more). Files made by Create must be closed before
// Publish; they may be written on any thread meanwhile.
class Publication {
 public:
  // Checks that nothing exists at target, makes its parent (and missing
  // ancestors) and the staging directory inside it.
  static base::Result<Publication> Begin(const std::string& target);

  Publication(Publication&& other) noexcept;
  Publication& operator=(Publication&&) = delete;
  Publication(const Publication&) = delete;
  Publication& operator=(const Publication&) = delete;
  ~Publication();

  // A new file of that name directly inside the staging directory.
  base::Result<base::os::NewFile> Create(std::string_view name);
  // Checks the target again and renames the staging directory to it.
  base::Status Publish();

 private:
  Publication(std::string target, base::os::StagingDir staging);

  std::string target_;            // as the user gave it, for messages
  base::os::StagingDir staging_;  // owns the staging directory until renamed
};

// Publishes the four files as one new directory at target: Begin, the files
// in their fixed order, Publish.
base::Status Write(const std::string& target, const FileMap& files);

}  // namespace tallowmere::render
