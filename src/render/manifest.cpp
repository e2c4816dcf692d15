#include "render/manifest.h"

#include <map>

#include "base/digest.h"
#include "render/json_writer.h"

namespace tallowmere::render {

std::string ManifestJson(std::string_view version, std::string_view gitHead, const InputDigests& inputs,
                         const PerOutput<std::string>& outputDigests) {
  // Labels are fixed so the manifest does not depend on the paths given on
  // the command line. Keys are written in byte order.
  std::map<std::string, std::string> labelled;
  labelled["extract.csv"] = inputs.extract;
  labelled["tallowmere.yaml"] = inputs.config;
  if (!gitHead.empty()) labelled["git_head"] = base::digest(gitHead);
  std::map<std::string_view, const std::string*> outputs;
  for (const Output file : kOutputs) {
    if (file != Output::ManifestJson) outputs.emplace(FileName(file), &outputDigests[file]);
  }

  JsonObjectWriter w;
  w.String("version", version);
  if (!gitHead.empty()) w.String("git_head", gitHead);
  w.BeginObject("inputs");
  for (const auto& [label, hash] : labelled) w.String(label, hash);
  w.EndObject();
  w.BeginObject("outputs");
  for (const auto& [name, hash] : outputs) w.String(name, *hash);
  w.EndObject();
  return w.Finish();
}

}  // namespace tallowmere::render
