#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The four files of an output directory. Everything that makes, writes,
// hashes or reports them goes through this list, in this order: the order in
// which they are created, written and finished, and in which their failures
// are reported.
namespace tallowmere::render {

enum class Output : std::size_t { ReportHtml, FindingsCsv, SummaryJson, ManifestJson };

inline constexpr std::array<Output, 4> kOutputs = {Output::ReportHtml, Output::FindingsCsv, Output::SummaryJson,
                                                   Output::ManifestJson};

constexpr std::string_view FileName(Output file) {
  constexpr std::array<std::string_view, kOutputs.size()> kNames = {"report.html", "findings.csv", "summary.json",
                                                                    "manifest.json"};
  return kNames[static_cast<std::size_t>(file)];
}

// One T for each output file, addressed by the file.
template <class T>
class PerOutput {
 public:
  T& operator[](Output file) { return items_[static_cast<std::size_t>(file)]; }
  const T& operator[](Output file) const { return items_[static_cast<std::size_t>(file)]; }

 private:
  std::array<T, kOutputs.size()> items_{};
};

}  // namespace tallowmere::render
