#pragma once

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

// manifest.json: the tool version, the Git HEAD (left out when empty), the
// SHA-256 of every input under its fixed label, and of each file of `made`
// (OutputsMade) from outputDigests. Digests come computed, each once, by
// whoever had the bytes at hand. The manifest does not list itself.
std::string ManifestJson(std::string_view version, std::string_view gitHead, const InputDigests& inputs,
                         const PerOutput<std::string>& outputDigests, std::span<const Output> made);

// What a manifest.json records.
struct ManifestRecord {
  std::string version;  // the build revision that made it
  std::string gitHead;  // empty when the evidence was made without a clone
  InputDigests inputs;
  PerOutput<std::string> outputs;  // the manifest's own entry stays empty, and changes.csv's when not listed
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
