/*
 * Runs Generate with a memory output and returns its status together with the files, so that tests
 * can compare them by name.
 */
#include "generated.h"

#include <gtest/gtest.h>

#include "render/generate.h"
#include "render/memory_output.h"

namespace tallowmere::testing {

std::string Generated::operator[](const std::string& name) const {
  const auto it = files.find(name);
  // ASSERT cannot be used in a function that returns a value.
  EXPECT_NE(it, files.end()) << "no " << name << (status ? "" : ": " + status.error());
  return it == files.end() ? std::string() : it->second;
}

Generated GenerateInMemory(const audit::Report& report, const Given& given) {
  render::MemoryOutput memory;
  Generated made;
  made.status = render::Generate(given.metadata, given.inputs, given.version, report, given.gitHead, memory, given.plan);
  made.files = memory.Files();
  return made;
}

}  // namespace tallowmere::testing
