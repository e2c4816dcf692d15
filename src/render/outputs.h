#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// The files of an output directory. Everything that makes, writes, hashes or
// reports them goes through this list, in this order: the order in which
// they are created, written and finished, and in which their failures are
// reported. A run makes the four always and changes.csv only when asked for
// the population (OutputsMade).
namespace tallowmere::render {

enum class Output : std::size_t { ReportHtml, FindingsCsv, SummaryJson, ChangesCsv, ManifestJson };

inline constexpr std::array<Output, 5> kOutputs = {Output::ReportHtml, Output::FindingsCsv, Output::SummaryJson,
                                                   Output::ChangesCsv, Output::ManifestJson};

// Each file's name, and whether manifest.json records its SHA-256: the
// manifest cannot hold its own.
struct OutputEntry {
  std::string_view name;
  bool inManifest;
};

inline constexpr std::array<OutputEntry, kOutputs.size()> kOutputEntries = {{{"report.html", true},
                                                                           {"findings.csv", true},
                                                                           {"summary.json", true},
                                                                           {"changes.csv", true},
                                                                           {"manifest.json", false}}};

constexpr std::string_view FileName(Output file) { return kOutputEntries[static_cast<std::size_t>(file)].name; }
constexpr bool InManifest(Output file) { return kOutputEntries[static_cast<std::size_t>(file)].inManifest; }

// The four that every run makes, in the order of kOutputs.
inline constexpr std::array<Output, 4> kStandardOutputs = {Output::ReportHtml, Output::FindingsCsv,
                                                           Output::SummaryJson, Output::ManifestJson};

// The files one run makes: changes.csv only with the population.
constexpr std::span<const Output> OutputsMade(bool population) {
  if (population) return kOutputs;
  return kStandardOutputs;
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
