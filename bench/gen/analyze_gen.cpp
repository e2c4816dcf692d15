#include "gen/analyze_gen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "base/zone.h"

namespace tallowmere::bench {

namespace {

struct SourceObject {
  std::string library;
  std::string name;
  std::string type;
  std::string path;
};

const char* const kTypes[] = {"*PGM", "*FILE", "*SRVPGM", "*FILE"};
const char* const kExtensions[] = {"pgm", "dspf", "srvpgm", "prtf"};

}  // namespace

AnalyzeInputs GenerateAnalyzeInputs(const AnalyzeShape& shape) {
  std::mt19937_64 rng(shape.seed);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  auto percent = [&](unsigned p) { return rng() % 100 < p; };
  const cctz::time_zone zone = *base::LoadZone("Europe/Paris");
  const cctz::time_zone gitZone = cctz::fixed_time_zone(cctz::seconds(7200));
  const std::int64_t windowStart = 1740783600;  // 2025-03-01T00:00:00+01:00
  const std::int64_t windowSeconds = 30 * 86400;
  auto at = [&](std::int64_t s, std::int32_t nanos = 0) { return audit::Instant(s, nanos, zone); };

  AnalyzeInputs in;
  audit::Config& config = in.config;
  config.SystemTimezone = "Europe/Paris";
  for (std::size_t a = 0; a < shape.applications; ++a) {
    audit::Application app{fmt::format("Application {}", a + 1), {fmt::format("APP{}PGM", a + 1), fmt::format("APP{}DTA", a + 1)}};
    config.ProductionLibraries.insert(config.ProductionLibraries.end(), app.Libraries.begin(), app.Libraries.end());
    config.Applications.push_back(std::move(app));
  }
  for (int p = 0; p < 50; ++p) {
    config.People.push_back({fmt::format("Person {}", p), {fmt::format("USR{:03d}", p), fmt::format("ALT{:03d}", p)},
                             {fmt::format("person{}@example.com", p)},
                             {p % 2 == 0 ? "developer" : "approver"}});
  }
  for (int s = 0; s < 5; ++s) config.ServiceProfiles.push_back({fmt::format("SVC{}", s), "deployment"});
  config.SourceMapping = {{R"(^legacy/([A-Z0-9]+)\.([A-Z]+)$)"}, {R"(^src/[a-z0-9_]+/([a-z0-9_]+)\.([a-z]+)$)"}};

  std::vector<SourceObject> objects;
  objects.reserve(shape.objects);
  for (std::size_t o = 0; o < shape.objects; ++o) {
    const std::size_t app = o % shape.applications;
    const std::size_t kind = below(4);
    SourceObject so;
    so.library = config.Applications[app].Libraries[kind == 1 || kind == 3 ? 1 : 0];
    so.name = fmt::format("OBJ{:05d}", o);
    so.type = kTypes[kind];
    so.path = fmt::format("src/app{}/obj{:05d}.{}", app + 1, o, kExtensions[kind]);
    objects.push_back(std::move(so));
  }

  audit::Coverage& c = in.extract.Coverage;
  c.Window = {at(windowStart), at(windowStart + windowSeconds)};
  c.ObservedAt = c.Window.End;
  const std::int64_t span = windowSeconds / static_cast<std::int64_t>(shape.receivers);
  for (std::size_t r = 0; r < shape.receivers; ++r) {
    const bool last = r + 1 == shape.receivers;
    const std::int64_t attach = windowStart + static_cast<std::int64_t>(r) * span - (r == 0 ? 3600 : 0);
    c.Receivers.push_back({"QSYS", fmt::format("QAUDRCV{:04d}", r), last ? "ATTACHED" : (r % 3 ? "ONLINE" : "SAVED"),
                           at(attach), last ? audit::Instant() : at(attach + span + (r == 0 ? 3600 : 0))});
  }
  std::shuffle(c.Receivers.begin(), c.Receivers.end(), rng);
  c.Sysvals = {{"QAUDCTL", "*AUDLVL *OBJAUD *NOQTEMP"}, {"QAUDLVL", "*AUDLVL2"},
               {"QAUDLVL2", "*CREATE *DELETE *OBJMGT *SAVRST *SECURITY"}};
  for (const SourceObject& so : objects) {
    c.Objects.push_back({{so.library, so.name, so.type}, percent(99) ? "*CHANGE" : "*USRPRF"});
    ++c.Inventory[so.library];
  }

  // Journal order: time ascending, sequence numbers rising, receivers in turn.
  auto& events = in.extract.Events;
  events.reserve(shape.events);
  const std::size_t perReceiver = (shape.events + shape.receivers - 1) / shape.receivers;
  std::vector<std::int64_t> times(shape.events);
  for (auto& t : times) t = static_cast<std::int64_t>(below(static_cast<std::size_t>(windowSeconds)));
  std::sort(times.begin(), times.end());
  for (std::size_t i = 0; i < shape.events; ++i) {
    const SourceObject& so = objects[below(objects.size())];
    audit::AuditEvent e;
    const unsigned kind = static_cast<unsigned>(below(100));
    e.Type = kind < 50 ? "ZC" : kind < 70 ? "CO" : kind < 80 ? "DO" : kind < 90 ? "OR" : "OM";
    e.Timestamp = at(windowStart + times[i], static_cast<std::int32_t>(below(1000)) * 1000000);
    e.Sequence = std::to_string(1000000000000ULL + i);
    const unsigned who = static_cast<unsigned>(below(100));
    if (who < 60) {
      e.Profile = fmt::format("SVC{}", below(5));
    } else if (who < 90) {
      e.Profile = fmt::format("USR{:03d}", below(50));
    } else {
      e.Profile = fmt::format("UNK{:03d}", below(200));
    }
    e.Job = {"QPADEV0001", e.Profile, fmt::format("{:06d}", below(1000000))};
    e.Program = {"QSYS", "QCMD"};
    e.RemoteAddress = "10.1.2.3";
    e.System = "PRODSYS";
    e.Object = {percent(2) ? std::string("QGPL") : so.library, so.name, so.type};
    e.PreviousObject = {"", "", so.type};
    if (e.Type == "OM") {
      const SourceObject& from = objects[below(objects.size())];
      e.PreviousObject = {from.library, from.name, so.type};
    }
    e.ReceiverLibrary = "QSYS";
    e.ReceiverName = fmt::format("QAUDRCV{:04d}", std::min(i / perReceiver, shape.receivers - 1));
    events.push_back(std::move(e));
  }

  // A year of history up to the end of the window, newest first as Git logs it.
  auto& commits = in.commits;
  commits.reserve(shape.commits);
  const std::int64_t historyStart = windowStart - 365 * 86400;
  const std::int64_t historySeconds = windowSeconds + 365 * 86400;
  std::vector<std::int64_t> commitTimes(shape.commits);
  for (auto& t : commitTimes) t = historyStart + static_cast<std::int64_t>(below(static_cast<std::size_t>(historySeconds)));
  std::sort(commitTimes.rbegin(), commitTimes.rend());
  for (std::size_t i = 0; i < shape.commits; ++i) {
    audit::Commit commit;
    commit.Hash = fmt::format("{:016x}{:016x}{:08x}", rng(), rng(), static_cast<std::uint32_t>(i));
    commit.AuthorEmail = percent(90) ? fmt::format("person{}@example.com", below(50)) : "contractor@example.org";
    commit.Timestamp = audit::Instant(commitTimes[i], 0, gitZone);
    commit.AuthorAmbiguous = below(shape.commits) < shape.merges;
    commit.Paths.reserve(shape.pathsPerCommit);
    for (std::size_t p = 0; p < shape.pathsPerCommit; ++p) {
      if (percent(10)) {
        commit.Paths.push_back(fmt::format("docs/notes{}.md", below(500)));
      } else {
        commit.Paths.push_back(objects[below(objects.size())].path);
      }
    }
    commits.push_back(std::move(commit));
  }
  return in;
}

}  // namespace tallowmere::bench
