// Writes one end-to-end input set into a directory: extract.csv (generated
// events widened to realistic rows), config.yaml (the matching
// configuration) and history.fi (a fast-import stream of a clone whose
// source paths map to the extract's objects).
//   e2e_gen EVENTS DIR [COMMITS MERGES]
// By default the clone has EVENTS/20 commits (at least 1,000) and a merge
// about every 2,000 of them; COMMITS and MERGES ask for a merge-heavy one.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "gen/config_yaml.h"
#include "e2e/history_stream.h"
#include "e2e/wide_rows.h"
#include "gen/extract_gen.h"

namespace {

using namespace tallowmere::bench;

bool writeFile(const std::string& path, std::string_view data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "e2e_gen: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

// The generator names objects by the first three letters of their library and
// an index, with the type chosen by the index. Their sources lie one
// directory per source file, as exported from the system's source files.
std::vector<std::string> sourcePaths(std::size_t objectsPerLibrary) {
  std::vector<std::string> paths;
  for (std::string_view prefix : {"ord", "inv"}) {
    for (std::size_t i = 0; i < objectsPerLibrary; ++i) {
      std::string_view dir = i % 3 == 0 ? "qrpglesrc" : (i % 3 == 1 ? "qddssrc" : "qsrvsrc");
      std::string_view ext = i % 3 == 0 ? "pgm" : (i % 3 == 1 ? "file" : "srvpgm");
      if (ext == "file" && i % 2 == 0) ext = "dspf";
      paths.push_back(fmt::format("src/{}/{}{:05d}.{}", dir, prefix, i, ext));
    }
  }
  return paths;
}
constexpr const char* kSourcePattern = "^src/q[a-z]+src/([^/]+)\\.([a-z]+)$";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: e2e_gen EVENTS DIR [COMMITS MERGES]\n");
    return 2;
  }
  const std::size_t events = std::strtoull(argv[1], nullptr, 10);
  const std::string dir = argv[2];

  ExtractGenOptions o;
  o.events = events;
  o.objectsPerLibrary = std::max<std::size_t>(500, events / 200);
  o.receivers = 24;

  std::string extract;
  {
    const std::string plain = GenerateExtract(o);
    extract.reserve(plain.size() + events * 140);
    e2e::WidenEventRows(plain, o.seed, extract);
  }
  if (!writeFile(dir + "/extract.csv", extract)) return 1;
  const std::size_t extractBytes = extract.size();
  extract = std::string();

  tallowmere::audit::Config config = GeneratedExtractConfig(o);
  config.SourceMapping = {{kSourcePattern}};
  if (!writeFile(dir + "/config.yaml", ConfigYaml(config))) return 1;

  e2e::HistoryOptions h;
  h.commits = std::max<std::size_t>(1000, events / 20);
  std::size_t merges = std::max<std::size_t>(3, h.commits / 2000);  // three merges or more
  if (argc == 5) {
    h.commits = std::max<std::size_t>(10, std::strtoull(argv[3], nullptr, 10));
    merges = std::max<std::size_t>(1, std::strtoull(argv[4], nullptr, 10));
  }
  h.mergeEvery = std::max<std::size_t>(1, h.commits / (merges + 1));
  h.sources = sourcePaths(o.objectsPerLibrary);
  const e2e::History history = e2e::HistoryStream(h);
  if (!writeFile(dir + "/history.fi", history.stream)) return 1;

  std::printf("events=%zu extract_bytes=%zu bytes_per_event=%.0f objects=%zu commits=%zu merges=%zu\n", events,
              extractBytes, static_cast<double>(extractBytes) / static_cast<double>(events == 0 ? 1 : events),
              o.objectsPerLibrary * 3, history.commits, history.merges);
  return 0;
}
