/*
 * Makes missing directory chains and uniquely named directories over the platform's calls, and
 * keeps a staging directory that is removed unless it is renamed into place. StagingDir::Make
 * registers the new directory for the interrupt clean-up, Create puts files in it, and RenameTo or
 * the destructor takes it off the registry. An empty path_ means there is nothing left to own. The
 * directory and its registration change together under one ExclusiveHold.
 */
#include "base/os/common/dirs.h"

#include <cstdint>
#include <optional>
#include <random>
#include <utility>

#include "base/os/common/files.h"
#include "base/os/common/registry.h"
#include "base/os/fs.h"
#include "base/os/staging_dir.h"

namespace tallowmere::base::os {

namespace {

// maker is made at the first directory that is missing: where everything
// exists, the mode is never prepared.
Status makeAll(const std::string& path, unsigned mode, std::optional<common::DirMaker>& maker) {
  switch (common::LookUp(path, true)) {
    case common::Standing::kDirectory:
      return {};
    case common::Standing::kOther:
      return common::PathError("mkdir", path, common::NotADirectory());
    case common::Standing::kNothing:
      break;
  }
  // Parents come first: for a/b/c with only a present, the calls descend to a, then make a/b and
  // a/b/c. A failure stops the chain and leaves the directories already made.
  if (const std::string parent = common::ParentDir(path); !parent.empty()) {
    if (auto made = makeAll(parent, mode, maker); !made) return made;
  }
  if (!maker) maker.emplace(mode);
  if (!maker->unprepared().empty()) return common::PathError("mkdir", path, maker->unprepared());
  const common::DirMade made = maker->Make(path);
  if (made.outcome == common::DirMade::kMade) return {};
  // Someone else may have made it meanwhile, or the path ends in "." or "..".
  if (common::LookUp(path, false) == common::Standing::kDirectory) return {};
  return common::PathError("mkdir", path, made.reason);
}

}  // namespace

Status MkdirAll(const std::string& path, unsigned mode) {
  std::optional<common::DirMaker> maker;
  return makeAll(path, mode, maker);
}

Result<std::string> MakeUniqueDir(const std::string& parent, const std::string& prefix, unsigned mode) {
  const common::DirMaker maker(mode);
  const std::string pattern = JoinPath(parent, prefix + "*");
  if (!maker.unprepared().empty()) return common::PathError("mkdir", pattern, maker.unprepared());
  std::random_device rd;
  std::uniform_int_distribution<std::uint32_t> draw;
  std::string taken;
  // Only a name already in use is worth another draw; any other failure ends the loop at once.
  // After 10000 taken names the last reason is reported.
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string dir = JoinPath(parent, prefix + std::to_string(draw(rd)));
    common::DirMade made = maker.Make(dir);
    if (made.outcome == common::DirMade::kMade) return dir;
    if (made.outcome == common::DirMade::kFailed) return common::PathError("mkdir", dir, made.reason);
    taken = std::move(made.reason);
  }
  return common::PathError("mkdirtemp", pattern, taken);
}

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

// The source is left with an empty path, so its destructor removes nothing.
StagingDir::StagingDir(StagingDir&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}

StagingDir::~StagingDir() {
  if (path_.empty()) return;
  // The hold spans both the removal and the drop from the registry; a failed removal goes
  // unreported.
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
  // On failure path_ and the registration stay as they were, so the destructor still removes the
  // directory.
  if (auto renamed = RenameNoReplace(path_, to); !renamed) return renamed;
  common::DropDir(path_);
  path_.clear();
  return {};
}

}  // namespace tallowmere::base::os
