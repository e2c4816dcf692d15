#include "render/evidence.h"

#include <algorithm>
#include <cstdint>

#include "base/digest.h"
#include "base/os/fs.h"

namespace tallowmere::render {

namespace {

// Far above any manifest the tool writes; a larger file is not one, and is
// not read into memory to find that out.
constexpr std::uint64_t kManifestMostBytes = 64 * 1024;

bool isOutput(const std::string& name) {
  return std::any_of(kOutputs.begin(), kOutputs.end(), [&](Output file) { return FileName(file) == name; });
}

}  // namespace

base::Result<Evidence> OpenEvidence(const std::string& directory) {
  auto entries = base::os::ListDirectory(directory);
  if (!entries) return std::move(entries).takeError();
  const std::string notEvidence = directory + " is not an evidence directory: ";
  std::sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  // Evidence made without --population is four files and is named so, as it
  // always was; only a directory that holds changes.csv can be of five.
  const std::string changes(FileName(Output::ChangesCsv));
  const bool holdsChanges =
      std::any_of(entries->begin(), entries->end(), [&](const auto& entry) { return entry.name == changes; });
  for (const auto& entry : *entries) {
    if (!isOutput(entry.name)) {
      return base::Fail(notEvidence + "it holds " + entry.name +
                        (holdsChanges ? " besides the five files" : " besides the four files"));
    }
  }
  // The four first: whether changes.csv belongs is the manifest's to say.
  auto present = [&](Output file) -> base::Status {
    const auto found = std::find_if(entries->begin(), entries->end(),
                                    [&](const auto& entry) { return entry.name == FileName(file); });
    if (found == entries->end()) return base::Fail(notEvidence + "it has no " + std::string(FileName(file)));
    if (!found->regularFile) return base::Fail(notEvidence + std::string(FileName(file)) + " is not a plain file");
    return {};
  };
  for (const Output file : kStandardOutputs) {
    if (auto there = present(file); !there) return std::move(there).takeError();
  }

  const std::string path = base::os::JoinPath(directory, FileName(Output::ManifestJson));
  const std::string notManifest = path + " is not a manifest written by tallowmere: ";
  auto size = base::os::FileSize(path);
  if (!size) return std::move(size).takeError();
  if (*size > kManifestMostBytes) return base::Fail(notManifest + "it is too large");
  auto bytes = base::os::ReadFile(path);
  if (!bytes) return std::move(bytes).takeError();
  auto manifest = ReadManifest(*bytes);
  if (!manifest) return base::Fail(notManifest + manifest.error());
  if (manifest->population) {
    if (auto there = present(Output::ChangesCsv); !there) return std::move(there).takeError();
  } else if (holdsChanges) {
    return base::Fail(notEvidence + "it holds " + changes + ", which its manifest does not list");
  }
  return Evidence{std::move(*manifest), base::digest(*bytes)};
}

}  // namespace tallowmere::render
