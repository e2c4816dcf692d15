#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/os/fs.h"
#include "base/os/staging_dir.h"
#include "render/output_sink.h"

namespace tallowmere::render {

// Files made into a new directory at the target, which appears whole by one
// rename or not at all, and never replaces or adds to an existing path:
//   Open     checks that nothing exists at the target ("output path exists:
//            %s; choose a new --out directory"), makes its parent with any
//            missing ancestors (mode 0700; they stay), a staging directory
//            ".tallowmere-<random>" inside the parent (mode 0700), and the
//            named files in it (mode 0600), in the order given;
//   Publish  checks the target again ("output path appeared during
//            generation: %s") and renames the staging directory to it without
//            replacing anything.
// Every other failure is the system's error unchanged. The object owns the
// staging directory: every way out that is not a successful Publish removes
// it with everything in it (a failed removal is ignored: the error that ended
// the run matters more), and so does an interrupt of the run
// (base/os/interrupt.h). The messages name the target as the user gave it.
// Files are addressed by their position in Open's list; each is used by one
// thread at a time, different files possibly by different threads.
class NewDirectory {
 public:
  explicit NewDirectory(std::string target);
  NewDirectory(const NewDirectory&) = delete;
  NewDirectory& operator=(const NewDirectory&) = delete;

  // Once.
  base::Status Open(std::span<const std::string_view> names);
  base::Status Append(std::size_t file, std::string_view bytes);
  base::Status Close(std::size_t file);
  base::Status Publish();

 private:
  const std::string target_;  // as the user gave it
  // Made by Open; holds the files until Publish renames it into place.
  std::optional<base::os::StagingDir> staging_;
  // Open from Open until closed. Declared after staging_, so that they are
  // closed before it goes.
  std::vector<base::os::NewFile> files_;
};

// The output files of a run as a NewDirectory: what `report` publishes.
class OutputDirectory final : public OutputSink {
 public:
  explicit OutputDirectory(std::string target) : directory_(std::move(target)) {}

  base::Status Open(std::span<const Output> files) override;
  base::Status Append(Output file, std::string_view bytes) override;
  base::Status Close(Output file) override;
  base::Status Publish() override;

 private:
  NewDirectory directory_;
  PerOutput<std::size_t> position_;  // of each file made, in Open's list
};

}  // namespace tallowmere::render
