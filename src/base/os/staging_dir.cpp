/*
 * Keeps a directory on disk and its entry in the clean-up's registry in step, changing both under
 * one ExclusiveHold. path_ doubles as the mark of ownership: a rename or move empties it, and the
 * destructor then does nothing.
 */
#include "base/os/staging_dir.h"

#include <utility>

#include "base/os/common/registry.h"

namespace tallowmere::base::os {

Result<StagingDir> StagingDir::Make(const std::string& parent, const std::string& prefix, unsigned mode) {
  // Made and registered in one step: a directory made just before an
  // interrupt is then either removed by the clean-up or never made.
  common::ExclusiveHold hold;
  auto made = MakeUniqueDir(parent, prefix, mode);
  if (!made) return std::move(made).takeError();
  common::AddDir(*made);
  return StagingDir(std::move(*made));
}

StagingDir::StagingDir(std::string path) : path_(std::move(path)) {}

// A plain move may leave text in other.path_, and both destructors would then remove the same
// directory; exchange surely empties it.
StagingDir::StagingDir(StagingDir&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}

StagingDir::~StagingDir() {
  if (path_.empty()) return;
  common::ExclusiveHold hold;
  (void)RemoveAll(path_);
  common::DropDir(path_);
}

Result<NewFile> StagingDir::Create(std::string_view name, unsigned mode) {
  if (path_.empty()) return Fail("open " + std::string(name) + ": the staging directory was renamed");
  NewFile file;
  common::ExclusiveHold hold;
  if (auto created = file.Create(JoinPath(path_, name), mode); !created) return std::move(created).takeError();
  file.registerForInterrupt();
  return file;
}

Status StagingDir::RenameTo(const std::string& to) {
  common::ExclusiveHold hold;
  // On failure path_ and the registration stay, so the destructor still removes the directory.
  if (auto renamed = RenameNoReplace(path_, to); !renamed) return renamed;
  common::DropDir(path_);
  path_.clear();
  return {};
}

}  // namespace tallowmere::base::os
