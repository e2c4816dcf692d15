#pragma once

#include <span>
#include <string_view>

#include "base/result.h"
#include "render/outputs.h"

namespace tallowmere::render {

// Where the output files go as they are made: a new directory on disk
// (OutputDirectory, what a run writes) or memory (MemoryOutput, for tests and
// fuzzing). Generate is the only caller, and the same code serves both.
//
// The calls come in this order: Open once; then Append and Close for each
// file, the files possibly on different threads at once, each file on one
// thread at a time and closed once; then Publish once, after every file was
// closed without failure. A sink that is destroyed without Publish having
// succeeded leaves nothing of its files behind.
class OutputSink {
 public:
  virtual ~OutputSink() = default;

  // Makes the files of this run (OutputsMade), empty, in their fixed order;
  // the first failure ends it. Only these are appended to and closed.
  virtual base::Status Open(std::span<const Output> files) = 0;
  // Appends bytes to one open file.
  virtual base::Status Append(Output file, std::string_view bytes) = 0;
  // Ends one file; some file systems report a failed write only here.
  virtual base::Status Close(Output file) = 0;
  // Makes the files the output, all at once.
  virtual base::Status Publish() = 0;
};

}  // namespace tallowmere::render
