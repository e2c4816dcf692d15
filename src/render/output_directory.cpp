#include "render/output_directory.h"

#include <utility>

#include "render/out_path.h"

namespace tallowmere::render {

namespace {

constexpr unsigned kDirMode = 0700;
constexpr unsigned kFileMode = 0600;

}  // namespace

OutputDirectory::OutputDirectory(std::string target) : target_(std::move(target)) {}

OutputDirectory::~OutputDirectory() = default;

base::Status OutputDirectory::Open() {
  // "out/" names the same directory as "out"; without the trailing
  // separator the status query cannot follow a final symbolic link.
  const std::string path = TrimTrailingSeparators(target_);
  auto exists = base::os::PathExists(path);
  if (!exists) return std::move(exists).takeError();
  if (*exists) return base::Fail("output path exists: " + target_ + "; choose a new --out directory");

  const std::string parent = ParentDir(target_);
  if (auto made = base::os::MkdirAll(parent, kDirMode); !made) return made;
  auto staging = base::os::StagingDir::Make(parent, ".tallowmere-", kDirMode);
  if (!staging) return std::move(staging).takeError();
  staging_.emplace(std::move(*staging));

  // All four are made before anything is rendered, so that a file that
  // cannot be created fails the run at once.
  for (const Output file : kOutputs) {
    auto created = staging_->Create(FileName(file), kFileMode);
    if (!created) return std::move(created).takeError();
    files_[file] = std::move(*created);
  }
  return {};
}

base::Status OutputDirectory::Append(Output file, std::string_view bytes) { return files_[file].Append(bytes); }

base::Status OutputDirectory::Close(Output file) { return files_[file].Close(); }

base::Status OutputDirectory::Publish() {
  const std::string path = TrimTrailingSeparators(target_);
  auto exists = base::os::PathExists(path);
  if (!exists) return std::move(exists).takeError();
  if (*exists) return base::Fail("output path appeared during generation: " + target_);

  // Whatever appears at the target after the check makes this rename fail;
  // it is never replaced.
  return staging_->RenameTo(path);
}

}  // namespace tallowmere::render
