/*
 * Builds an output directory under a temporary name and moves it to its target in one step. Begin
 * checks the target and makes the staging directory, Create adds files to it and Publish renames
 * it; Write runs the three in that order over a map of finished texts. An error returns early, and
 * the Publication's destruction then disposes of the staging directory.
 */
#include "render/write.h"

#include <array>
#include <string_view>
#include <utility>

#include "render/out_path.h"

namespace tallowmere::render {

namespace {

constexpr unsigned kDirMode = 0700;
constexpr unsigned kFileMode = 0600;

}  // namespace

base::Result<Publication> Publication::Begin(const std::string& target) {
  // "out/" names the same directory as "out"; without the trailing
  // separator the status query cannot follow a final symbolic link.
  const std::string path = TrimTrailingSeparators(target);

  // Checked before anything is made, so an existing target leaves the disk as it was.
  auto exists = base::os::PathExists(path);
  if (!exists) return std::move(exists).takeError();
  if (*exists) return base::Fail("output path exists: " + target + "; choose a new --out directory");

  const std::string parent = ParentDir(target);
  if (auto made = base::os::MkdirAll(parent, kDirMode); !made) return std::move(made).takeError();

  // Made in the target's own parent, so that the final rename stays within one directory.
  auto staging = base::os::StagingDir::Make(parent, ".tallowmere-", kDirMode);
  if (!staging) return std::move(staging).takeError();
  return Publication(target, std::move(*staging));
}

Publication::Publication(std::string target, base::os::StagingDir staging)
    : target_(std::move(target)), staging_(std::move(staging)) {}

Publication::Publication(Publication&& other) noexcept = default;

Publication::~Publication() = default;

base::Result<base::os::NewFile> Publication::Create(std::string_view name) { return staging_.Create(name, kFileMode); }

base::Status Publication::Publish() {
  const std::string path = TrimTrailingSeparators(target_);
  auto exists = base::os::PathExists(path);
  if (!exists) return std::move(exists).takeError();
  if (*exists) return base::Fail("output path appeared during generation: " + target_);

  // Whatever appears at the target after the check makes this rename fail;
  // it is never replaced.
  return staging_.RenameTo(path);
}

base::Status Write(const std::string& target, const FileMap& files) {
  auto publication = Publication::Begin(target);
  if (!publication) return std::move(publication).takeError();
  for (const std::string_view name : kOutputNames) {
    const auto it = files.find(std::string(name));
    // The map must hold each name in kOutputNames; other entries are ignored.
    if (it == files.end()) return base::Fail("missing output " + std::string(name));
    auto file = publication->Create(name);
    if (!file) return std::move(file).takeError();
    if (auto written = file->Append(it->second); !written) return written;
    // Closed before the next file is begun, and a failure to close stops the publication just as a
    // failed write does.
    if (auto closed = file->Close(); !closed) return closed;
  }
  return publication->Publish();
}

}  // namespace tallowmere::render
