#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "render/outputs.h"

namespace tallowmere::render {

// The SHA-256 texts (as base::digest gives them) of the two input files
// exactly as read, for the page and the manifest.
struct InputDigests {
  std::string extract;
  std::string config;
};

// The inputs manifest.json records a SHA-256 of, each under a label fixed so
// that the manifest does not depend on the paths given on the command line.
// The Git HEAD is an input only with a clone; its id also stands at the top
// of the manifest, under the same name.
enum class Input : std::size_t { Extract, Config, GitHead };

inline constexpr std::array<Input, 3> kInputs = {Input::Extract, Input::Config, Input::GitHead};

constexpr std::string_view Label(Input input) {
  constexpr std::array<std::string_view, kInputs.size()> kLabels = {"extract.csv", "tallowmere.yaml", "git_head"};
  return kLabels[static_cast<std::size_t>(input)];
}

// manifest.json: the tool version, the Git HEAD (left out when empty), the
// SHA-256 of every input under its label, and of each file of `made`
// (OutputsMade) that it lists (InManifest) from outputDigests. Digests come
// computed, each once, by whoever had the bytes at hand.
std::string ManifestJson(std::string_view version, std::string_view gitHead, const InputDigests& inputs,
                         const PerOutput<std::string>& outputDigests, std::span<const Output> made);

// What a manifest.json records.
struct ManifestRecord {
  std::string version;  // the build revision that made it
  std::string gitHead;  // empty when the evidence was made without a clone
  InputDigests inputs;
  PerOutput<std::string> outputs;  // empty for a file it does not list
  bool population = false;         // it lists changes.csv

  // The files of the evidence directory it describes, itself included.
  std::span<const Output> Files() const { return OutputsMade(population); }
};

// Reads a manifest.json that ManifestJson wrote, and nothing else: every
// member in its place, every value in its form (revisions and ids in lower-case
// hex, digests of 64 digits), and the bytes exactly those ManifestJson makes
// of the values read. The error says, in a few words, what is not so.
base::Result<ManifestRecord> ReadManifest(std::string_view bytes);

}  // namespace tallowmere::render
