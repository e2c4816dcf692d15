#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The input of the evidence fuzz target: a configuration, an extract and
// optionally a small Git history, separated by lines "@@@@" (see
// fuzz/evidence.cpp for the layout).
namespace tallowmere::fuzz {

inline constexpr std::string_view kSectionSeparator = "\n@@@@\n";

struct EvidenceInput {
  std::string_view config;
  std::string_view extract;
  std::string_view git;
  bool gitFlag = false;  // a history section is present, even an empty one
};

EvidenceInput SplitEvidenceInput(std::string_view in);

// A structure-aware mutation: most of the time one value is changed where it
// stands (a cell of the extract, a name in the configuration, a commit's id
// or e-mail) and written back in that format's own quoting, so the input
// stays valid and the fuzzer's effort goes to the texts that reach the
// evidence files; otherwise libFuzzer's own mutation of the whole input.
// Returns the new size; the result never exceeds maxSize.
std::size_t MutateEvidenceInput(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed);

}  // namespace tallowmere::fuzz
