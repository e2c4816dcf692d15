#include "render/publish_report.h"

#include <optional>
#include <utility>

#include "render/write.h"

namespace tallowmere::render {

base::Status PublishReport(const std::string& target, const std::map<std::string, std::string>& metadata,
                           const InputDigests& inputs, std::string_view version, const audit::Report& report,
                           std::string_view gitHead) {
  if (auto seconds = WindowSeconds(report); !seconds) return std::move(seconds).takeError();
  auto publication = Publication::Begin(target);
  if (!publication) return std::move(publication).takeError();

  // All four are created before anything is rendered, in their fixed order,
  // so that a file that cannot be created fails the run at once.
  std::array<std::optional<OutFile>, kOutputNames.size()> files;
  OutFiles to{};
  for (std::size_t i = 0; i < kOutputNames.size(); ++i) {
    auto file = publication->Create(kOutputNames[i]);
    if (!file) return std::move(file).takeError();
    to[i] = &files[i].emplace(std::move(*file));
  }
  if (auto made = Generate(metadata, inputs, version, report, gitHead, to); !made) return made;
  return publication->Publish();
}

}  // namespace tallowmere::render
