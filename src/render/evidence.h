#pragma once

#include <string>

#include "base/result.h"
#include "render/manifest.h"

namespace tallowmere::render {

// An output directory as someone is handed it for review, found to be one
// this tool publishes: exactly its files (the four, and changes.csv exactly
// when the manifest lists it), and its own manifest.
struct Evidence {
  ManifestRecord manifest;
  std::string manifestDigest;  // SHA-256 of manifest.json as read
};

// Checks that directory holds the four output files and nothing else but
// changes.csv, each a plain file (not a link, not a folder), reads its
// manifest.json with ReadManifest, and checks that changes.csv is there
// exactly when the manifest lists it. Nothing else is read. The error, the
// rest of the line a failed run prints, is the system's for a directory that
// cannot be listed, or one of
//   "<dir> is not an evidence directory: it has no <file>"
//   "<dir> is not an evidence directory: it holds <name> besides the four files"
//   (or "the five files" when it holds changes.csv)
//   "<dir> is not an evidence directory: <file> is not a plain file"
//   "<manifest path> is not a manifest written by tallowmere: <reason>"
//   "<dir> is not an evidence directory: it holds changes.csv, which its manifest does not list"
base::Result<Evidence> OpenEvidence(const std::string& directory);

}  // namespace tallowmere::render
