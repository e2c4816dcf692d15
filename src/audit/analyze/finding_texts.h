#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "audit/records.h"

// The finding kinds, severities and sentences exactly as the evidence files
// and the page show them.
namespace tallowmere::audit::texts {

inline constexpr const char* kHigh = "high";
inline constexpr const char* kMedium = "medium";

inline constexpr const char* kCoverageGap = "coverage_gap";
inline constexpr const char* kUnauditedObject = "unaudited_object";

// What each RaisedFinding bit of a change stands for.
struct ChangeFinding {
  RaisedFinding Bit;
  std::string_view Kind;
  audit::Severity Severity;
  std::string_view Detail;
};

// By bit, lowest first, which is the order the analysis raises them in.
inline constexpr ChangeFinding kChangeFindings[] = {
    {kRaisedNoCommit, "no_source_commit", Severity::Medium, "No prior local commit maps to this object's source"},
    {kRaisedMerge, "no_source_commit", Severity::Medium,
     "Merge combines or resolves this source; a single prior source author cannot be established"},
    {kRaisedUnknown, "unknown_profile", Severity::Medium,
     "Profile is not assigned to a person or service in the configuration"},
    {kRaisedDeveloper, "developer_changed_production", Severity::High,
     "A developer profile changed a production object"},
    {kRaisedAuthor, "author_changed_production", Severity::High,
     "The last prior source author also changed the production object"},
    {kRaisedRestore, "out_of_band_restore", Severity::High, "Restore performed outside a configured service profile"},
};

// Entry i stands for bit i, and every bit up to the last has one.
constexpr bool everyBitOnce() {
  std::size_t i = 0;
  for (const ChangeFinding& f : kChangeFindings) {
    if (f.Bit != 1u << i++) return false;
  }
  return i == static_cast<std::size_t>(std::bit_width(static_cast<unsigned>(kRaisedRestore)));
}
static_assert(everyBitOnce());

// The entry of one bit.
constexpr const ChangeFinding& changeFinding(std::uint8_t bit) { return kChangeFindings[std::countr_zero(bit)]; }

// The bits of one severity.
constexpr std::uint8_t changeFindingBits(Severity severity) {
  std::uint8_t bits = 0;
  for (const ChangeFinding& f : kChangeFindings) {
    if (f.Severity == severity) bits |= f.Bit;
  }
  return bits;
}

}  // namespace tallowmere::audit::texts
