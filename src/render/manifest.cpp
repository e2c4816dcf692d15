#include "render/manifest.h"

#include "base/digest.h"
#include "render/json_writer.h"

namespace tallowmere::render {

std::string ManifestJson(std::string_view version, std::string_view gitHead, const InputDigests& inputs,
                         const std::map<std::string, std::string>& outputDigests) {
  // Labels are fixed so the manifest does not depend on the paths given on
  // the command line.
  std::map<std::string, std::string> labelled;
  labelled["extract.csv"] = inputs.extract;
  labelled["tallowmere.yaml"] = inputs.config;
  if (!gitHead.empty()) labelled["git_head"] = base::digest(gitHead);

  JsonObjectWriter w;
  w.String("version", version);
  if (!gitHead.empty()) w.String("git_head", gitHead);
  w.BeginObject("inputs");
  for (const auto& [label, hash] : labelled) w.String(label, hash);
  w.EndObject();
  w.BeginObject("outputs");
  for (const char* name : {"findings.csv", "report.html", "summary.json"}) {
    if (const auto it = outputDigests.find(name); it != outputDigests.end()) w.String(name, it->second);
  }
  w.EndObject();
  return w.Finish();
}

}  // namespace tallowmere::render
