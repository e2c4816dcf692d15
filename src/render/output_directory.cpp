#include "render/output_directory.h"

#include <utility>

#include "render/out_path.h"

namespace tallowmere::render {

namespace {

constexpr unsigned kDirMode = 0700;
constexpr unsigned kFileMode = 0600;

}  // namespace

NewDirectory::NewDirectory(std::string target) : target_(std::move(target)) {}

base::Status NewDirectory::Open(std::span<const std::string_view> names) {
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

  // All are made before anything is written, so that a file that cannot be
  // created fails at once.
  files_.reserve(names.size());
  for (const std::string_view name : names) {
    auto created = staging_->Create(name, kFileMode);
    if (!created) return std::move(created).takeError();
    files_.push_back(std::move(*created));
  }
  return {};
}

base::Status NewDirectory::Append(std::size_t file, std::string_view bytes) { return files_[file].Append(bytes); }

base::Status NewDirectory::Close(std::size_t file) { return files_[file].Close(); }

base::Status NewDirectory::Publish() {
  const std::string path = TrimTrailingSeparators(target_);
  auto exists = base::os::PathExists(path);
  if (!exists) return std::move(exists).takeError();
  if (*exists) return base::Fail("output path appeared during generation: " + target_);

  // Whatever appears at the target after the check makes this rename fail;
  // it is never replaced.
  return staging_->RenameTo(path);
}

base::Status OutputDirectory::Open(std::span<const Output> files) {
  std::vector<std::string_view> names;
  for (const Output file : files) {
    position_[file] = names.size();
    names.push_back(FileName(file));
  }
  return directory_.Open(names);
}

base::Status OutputDirectory::Append(Output file, std::string_view bytes) {
  return directory_.Append(position_[file], bytes);
}

base::Status OutputDirectory::Close(Output file) { return directory_.Close(position_[file]); }

base::Status OutputDirectory::Publish() { return directory_.Publish(); }

}  // namespace tallowmere::render
