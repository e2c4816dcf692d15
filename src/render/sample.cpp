/*
 * Draws a repeatable sample from the bytes of changes.csv and writes the JSON record that
 * describes it. DrawSample passes once over the rows, gives each one the findings filter lets
 * through a hash key and a group, then picks the smallest keys of each group and lists the picks
 * in file order. The rows stay views into the caller's text throughout. SampleJson takes its
 * counts from that result and the digests from its caller.
 */
#include "render/sample.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "audit/ingest/csv_reader.h"
#include "base/digest.h"
#include "base/os/sha256.h"
#include "render/changes_csv.h"
#include "render/json_writer.h"

namespace tallowmere::render {

namespace {

// The columns the rule reads, by position in changes.csv.
constexpr std::size_t kEventRef = 0;
constexpr std::size_t kApplication = 8;
constexpr std::size_t kFindingKinds = 14;

// The row points into the text given to DrawSample, so its address grows with its place in the
// file. Both before and the final sort rely on that; a row copied elsewhere would lose its order.
struct Change {
  base::os::Sha256Sum key;  // compares byte-wise as its hex text does
  std::uint32_t group;      // its application's, or 0 when drawn from all
  std::string_view row;     // as in changes.csv, without its line feed
};

bool before(const Change& a, const Change& b) {
  // Two rows share a key only when they share the event reference; the
  // earlier row comes first.
  const int c = std::memcmp(a.key.data(), b.key.data(), a.key.size());
  return c < 0 || (c == 0 && a.row.data() < b.row.data());
}

const char* perName(SampleRequest::Per per) { return per == SampleRequest::Per::Application ? "application" : "change"; }

const char* findingsName(SampleRequest::Findings f) {
  switch (f) {
    case SampleRequest::Findings::With:
      return "with";
    case SampleRequest::Findings::Without:
      return "without";
    case SampleRequest::Findings::Any:
      break;
  }
  return "any";
}

}  // namespace

base::Result<DrawnSample> DrawSample(std::string_view changesCsv, const SampleRequest& request) {
  audit::CsvReader reader(changesCsv, ',');
  // Cuts the row out between the reader's positions before and after the record, so that
  // sample.csv repeats the original text, quoting included, instead of cells joined again.
  auto next = [&](std::string_view& row) {
    const std::size_t start = reader.consumed();
    const auto step = reader.Next();
    row = changesCsv.substr(start, reader.consumed() - start);
    if (!row.empty() && row.back() == '\n') row.remove_suffix(1);
    return step;
  };
  std::string_view header;
  if (next(header) != audit::CsvReader::Step::Record ||
      !std::equal(reader.cells().begin(), reader.cells().end(), kChangesCsvHeader.begin(), kChangesCsvHeader.end())) {
    return base::Fail("its header is not changes.csv's");
  }

  // At a million changes, growing the list by doubling would copy it some
  // twenty times: it is sized once, from the rows' line ends.
  std::vector<Change> changes;
  // Line feeds inside quoted fields only make this too large, and the header's own line feed makes
  // up for a last row without one.
  changes.reserve(static_cast<std::size_t>(std::count(changesCsv.begin(), changesCsv.end(), '\n')));
  std::map<std::string, std::uint32_t, std::less<>> groups;  // by application
  std::string keyed = request.seed + '\n';
  const std::size_t seedBytes = keyed.size();
  for (std::string_view row;;) {
    const auto step = next(row);
    if (step == audit::CsvReader::Step::End) break;
    if (step == audit::CsvReader::Step::Fault) return base::Fail(reader.fault().Message());
    const auto cells = reader.cells();
    if (cells.size() != kChangesCsvHeader.size()) {
      return base::Fail("line " + std::to_string(reader.recordLine()) + " has " + std::to_string(cells.size()) +
                        " fields, not " + std::to_string(kChangesCsvHeader.size()));
    }
    const bool withFindings = !cells[kFindingKinds].empty();
    if ((request.findings == SampleRequest::Findings::With && !withFindings) ||
        (request.findings == SampleRequest::Findings::Without && withFindings)) {
      continue;
    }
    // Back to the seed and its line feed before the next reference is added: with the seed "s1",
    // seedBytes is 3 and each row's reference starts at index 3.
    keyed.resize(seedBytes);
    keyed += cells[kEventRef];
    std::uint32_t group = 0;
    if (request.per == SampleRequest::Per::Application) {
      const std::string_view app = cells[kApplication];
      auto found = groups.find(app);
      // The size is read before the insertion, so applications are numbered 0, 1, 2 in the order
      // they first appear, and the number can index byGroup.
      if (found == groups.end()) found = groups.emplace(app, static_cast<std::uint32_t>(groups.size())).first;
      group = found->second;
    }
    changes.push_back({base::os::Sha256(keyed), group, row});
  }

  // Each group's smallest keys, then back into the file's order. Drawn from
  // all, the one group is the list itself.
  std::vector<std::vector<Change>> byGroup;
  // An empty map (drawn from all, or no row kept) and a single application both leave one group,
  // which is moved below instead of copied.
  if (groups.size() > 1) {
    std::vector<std::size_t> sizes(groups.size(), 0);
    for (const Change& c : changes) ++sizes[c.group];
    byGroup.resize(groups.size());
    for (std::size_t g = 0; g < sizes.size(); ++g) byGroup[g].reserve(sizes[g]);
    for (const Change& c : changes) byGroup[c.group].push_back(c);
  } else {
    byGroup.push_back(std::move(changes));
  }
  std::vector<Change> drawn;
  for (auto& g : byGroup) {
    // A size beyond the group takes it whole: 5 from a group of 3 gives 3, and nth_element then
    // gets the end as its position and changes nothing. A size of 0 draws nothing.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(request.size, g.size()));
    // Only the split matters here: the smallest keys come first, in no particular order, which is
    // cheaper than sorting the whole group.
    std::nth_element(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(take), g.end(), before);
    drawn.insert(drawn.end(), g.begin(), g.begin() + static_cast<std::ptrdiff_t>(take));
  }
  std::sort(drawn.begin(), drawn.end(), [](const Change& a, const Change& b) { return a.row.data() < b.row.data(); });

  DrawnSample sample;
  // The selection reorders a group but keeps its length, so this still counts the rows that passed
  // the filter.
  for (const auto& g : byGroup) sample.population += g.size();
  sample.drawn = drawn.size();
  // 12 is the length of ",sample_key" and its line feed.
  sample.csv.reserve(header.size() + 12 + drawn.size() * 64);
  sample.csv.append(header).append(",sample_key\n");
  for (const Change& c : drawn) sample.csv.append(c.row).append(",").append(base::digestText(c.key)).append("\n");
  return sample;
}

std::string SampleJson(std::string_view version, const SampleRequest& request, const DrawnSample& sample,
                       std::string_view manifestDigest, std::string_view changesDigest,
                       std::string_view sampleDigest) {
  JsonObjectWriter w;
  w.String("version", version);
  w.Int("rule", kSampleRule);
  w.String("seed", request.seed);
  w.Int("size", static_cast<std::int64_t>(request.size));
  w.String("per", perName(request.per));
  w.String("findings", findingsName(request.findings));
  w.Int("population", static_cast<std::int64_t>(sample.population));
  w.Int("drawn", static_cast<std::int64_t>(sample.drawn));
  w.BeginObject("inputs");
  w.String("changes.csv", changesDigest);
  w.String("manifest.json", manifestDigest);
  w.EndObject();
  w.BeginObject("outputs");
  w.String("sample.csv", sampleDigest);
  w.EndObject();
  return w.Finish();
}

}  // namespace tallowmere::render
