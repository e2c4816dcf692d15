#include "render/manifest.h"

#include <algorithm>
#include <map>

#include "base/digest.h"
#include "render/json_writer.h"

namespace tallowmere::render {

namespace {

// Where an input's digest is kept: the head's is the digest of the head id,
// so a record read keeps the id alone.
template <class Digests, class Text>
Text& digestOf(Input input, Digests& inputs, Text& headDigest) {
  switch (input) {
    case Input::Extract:
      return inputs.extract;
    case Input::Config:
      return inputs.config;
    case Input::GitHead:
      break;
  }
  return headDigest;
}

bool lowerHex(std::string_view s, std::size_t length) {
  return s.size() == length && base::isLowerHex(s);
}

// A member line `"name": "value",` (the comma optional), already stripped of
// its indentation; false for any other line.
bool member(std::string_view line, std::string_view& name, std::string_view& value) {
  if (!line.empty() && line.back() == ',') line.remove_suffix(1);
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
  const auto split = line.find("\": \"");
  if (split == std::string_view::npos) return false;
  name = line.substr(1, split - 1);
  value = line.substr(split + 4, line.size() - split - 5);
  // No escapes: every text this manifest holds is plain.
  return name.find_first_of("\"\\") == std::string_view::npos && value.find_first_of("\"\\") == std::string_view::npos;
}

}  // namespace

std::string ManifestJson(std::string_view version, std::string_view gitHead, const InputDigests& inputs,
                         const PerOutput<std::string>& outputDigests, std::span<const Output> made) {
  // Keys are written in byte order.
  const std::string headDigest = gitHead.empty() ? std::string() : base::digest(gitHead);
  std::map<std::string_view, const std::string*> labelled;
  for (const Input input : kInputs) {
    if (input != Input::GitHead || !gitHead.empty()) labelled.emplace(Label(input), &digestOf(input, inputs, headDigest));
  }
  std::map<std::string_view, const std::string*> outputs;
  for (const Output file : made) {
    if (InManifest(file)) outputs.emplace(FileName(file), &outputDigests[file]);
  }

  JsonObjectWriter w;
  w.String("version", version);
  if (!gitHead.empty()) w.String(Label(Input::GitHead), gitHead);
  w.BeginObject("inputs");
  for (const auto& [label, hash] : labelled) w.String(label, *hash);
  w.EndObject();
  w.BeginObject("outputs");
  for (const auto& [name, hash] : outputs) w.String(name, *hash);
  w.EndObject();
  return w.Finish();
}

base::Result<ManifestRecord> ReadManifest(std::string_view bytes) {
  ManifestRecord r;
  enum class In { Top, Inputs, Outputs } in = In::Top;
  bool sawVersion = false;
  std::string headDigest;  // ManifestJson computes it again from the id
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (line == "{" || line == "}") continue;
    if (line == "},") {
      in = In::Top;
      continue;
    }
    if (line == "\"inputs\": {" || line == "\"outputs\": {") {
      in = line[1] == 'i' ? In::Inputs : In::Outputs;
      continue;
    }
    std::string_view name, value;
    if (!member(line, name, value)) return base::Fail("a line is not a member of the manifest");
    std::string* slot = nullptr;
    if (in == In::Top && name == "version") {
      slot = &r.version;
      sawVersion = true;
    } else if (in == In::Top && name == Label(Input::GitHead)) {
      slot = &r.gitHead;
    } else if (in == In::Inputs) {
      for (const Input input : kInputs) {
        if (name == Label(input)) slot = &digestOf(input, r.inputs, headDigest);
      }
    } else if (in == In::Outputs) {
      for (const Output file : kOutputs) {
        if (InManifest(file) && name == FileName(file)) slot = &r.outputs[file];
      }
      if (name == FileName(Output::ChangesCsv)) r.population = true;
    }
    if (slot == nullptr) return base::Fail("unknown member \"" + std::string(name) + "\"");
    *slot = std::string(value);
  }
  if (!sawVersion || !lowerHex(r.version, 40)) return base::Fail("no build revision");
  if (!r.gitHead.empty() && !lowerHex(r.gitHead, 40) && !lowerHex(r.gitHead, 64)) {
    return base::Fail("the git_head is not a commit id");
  }
  bool digests = lowerHex(r.inputs.extract, 64) && lowerHex(r.inputs.config, 64);
  for (const Output file : r.Files()) digests = digests && (!InManifest(file) || lowerHex(r.outputs[file], 64));
  if (!digests) return base::Fail("a digest is not a SHA-256");
  // Whatever else a member holds, ManifestJson would not have written it.
  if (ManifestJson(r.version, r.gitHead, r.inputs, r.outputs, r.Files()) != bytes) {
    return base::Fail("not in its own form");
  }
  return r;
}

}  // namespace tallowmere::render
