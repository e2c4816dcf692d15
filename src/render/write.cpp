#include "render/write.h"

#include <array>
#include <string_view>

#include "base/os/fs.h"
#include "render/out_path.h"

namespace tallowmere::render {

namespace {

constexpr unsigned kDirMode = 0700;
constexpr unsigned kFileMode = 0600;
constexpr std::array<std::string_view, 4> kOutputs = {"report.html", "findings.csv", "summary.json", "manifest.json"};

// Removes the staging directory on every way out unless it was renamed into
// place. A failed removal is ignored: the error that ended Write matters more.
class StagingGuard {
 public:
  explicit StagingGuard(std::string path) : path_(std::move(path)) {}
  ~StagingGuard() {
    if (!path_.empty()) (void)base::os::RemoveAll(path_);
  }
  StagingGuard(const StagingGuard&) = delete;
  StagingGuard& operator=(const StagingGuard&) = delete;

  void Published() { path_.clear(); }

 private:
  std::string path_;
};

}  // namespace

base::Status Write(const std::string& target, const FileMap& files) {
  // "out/" names the same directory as "out"; without the trailing
  // separator the status query cannot follow a final symbolic link.
  const std::string path = TrimTrailingSeparators(target);

  auto exists = base::os::PathExists(path);
  if (!exists) return std::move(exists).takeError();
  if (*exists) return base::Fail("output path exists: " + target + "; choose a new --out directory");

  const std::string parent = ParentDir(target);
  if (auto made = base::os::MkdirAll(parent, kDirMode); !made) return made;

  auto staging = base::os::MakeUniqueDir(parent, ".tallowmere-", kDirMode);
  if (!staging) return std::move(staging).takeError();
  StagingGuard guard(*staging);

  for (const std::string_view name : kOutputs) {
    const auto it = files.find(std::string(name));
    if (it == files.end()) return base::Fail("missing output " + std::string(name));
    if (auto written = base::os::WriteNewFile(base::os::JoinPath(*staging, name), it->second, kFileMode); !written) {
      return written;
    }
  }

  exists = base::os::PathExists(path);
  if (!exists) return std::move(exists).takeError();
  if (*exists) return base::Fail("output path appeared during generation: " + target);

  // Whatever appears at the target after the check makes this rename fail;
  // it is never replaced.
  if (auto renamed = base::os::RenameNoReplace(*staging, path); !renamed) return renamed;
  guard.Published();
  return {};
}

}  // namespace tallowmere::render
