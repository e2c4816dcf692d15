#include "render/manifest.h"

#include <array>
#include <map>

#include "base/digest.h"
#include "render/json_writer.h"

namespace tallowmere::render {

std::string ManifestJson(std::string_view version, std::string_view gitHead, std::string_view extractDigest,
                         std::string_view configBytes, const FileMap& outputs) {
  // Labels are fixed so the manifest does not depend on the paths given on
  // the command line.
  std::map<std::string, std::string> inputs;
  inputs["extract.csv"] = std::string(extractDigest);
  inputs["tallowmere.yaml"] = base::digest(configBytes);
  if (!gitHead.empty()) inputs["git_head"] = base::digest(gitHead);

  std::map<std::string, std::string> hashed;
  for (const char* name : {"report.html", "findings.csv", "summary.json"}) {
    if (const auto it = outputs.find(name); it != outputs.end()) hashed[name] = base::digest(it->second);
  }

  JsonObjectWriter w;
  w.String("version", version);
  if (!gitHead.empty()) w.String("git_head", gitHead);
  w.BeginObject("inputs");
  for (const auto& [label, hash] : inputs) w.String(label, hash);
  w.EndObject();
  w.BeginObject("outputs");
  for (const auto& [name, hash] : hashed) w.String(name, hash);
  w.EndObject();
  return w.Finish();
}

}  // namespace tallowmere::render
