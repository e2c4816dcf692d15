#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tallowmere::render {

// A sample of the population of changes (changes.csv) that anyone can draw
// again from the same file and seed, by this rule (version kSampleRule):
//   1. a change's key is the lower-case hex SHA-256 of the seed's UTF-8
//      bytes, one line feed, and the change's event_ref field as a CSV
//      reader gives it;
//   2. the changes are restricted, when asked, to those with findings
//      (finding_kinds not empty) or those without;
//   3. the sample is the `size` changes with the smallest keys (compared as
//      text), or `size` from each application (by the application field)
//      when drawn per application; all of them where there are no more;
//   4. it is listed in the order of changes.csv.
inline constexpr int kSampleRule = 1;

struct SampleRequest {
  enum class Per { Change, Application };
  enum class Findings { Any, With, Without };

  std::string seed;
  std::uint64_t size = 0;
  Per per = Per::Change;
  Findings findings = Findings::Any;
};

struct DrawnSample {
  std::string csv;               // sample.csv: changes.csv's rows drawn, each with its key last
  std::uint64_t population = 0;  // changes it was drawn from, after the restriction
  std::uint64_t drawn = 0;
};

// Draws from changes.csv's bytes. Fails, with a message that follows "<path>
// is not a changes.csv this build reads: ", when the header or a row is not
// what `report --population` writes.
base::Result<DrawnSample> DrawSample(std::string_view changesCsv, const SampleRequest& request);

// sample.json: what the sample was drawn from, how, and its file's SHA-256.
std::string SampleJson(std::string_view version, const SampleRequest& request, const DrawnSample& sample,
                       std::string_view manifestDigest, std::string_view changesDigest,
                       std::string_view sampleDigest);

}  // namespace tallowmere::render
