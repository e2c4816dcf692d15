/*
 * Builds a synthetic audit extract as one delimited string in memory, plus a configuration whose
 * library and profile names agree with it. GenerateExtract sends each row through a single Writer:
 * header, metadata, system values, receivers, object inventory, then events with fields drawn from
 * one seeded generator. Receivers come before events because each event takes its receiver's name
 * from the list built there. Rows after the header are literal lists of 22 cells matched to
 * columns by position. The configuration spells the library names out again, so both places must
 * change together.
 */
#include "gen/extract_gen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "audit/ingest/columns.h"
#include "gen/random.h"

namespace tallowmere::bench {

namespace {

constexpr std::array<std::string_view, 3> kLibraries = {"ORDLIB", "ORDDTA", "INVLIB"};
constexpr std::array<std::string_view, 3> kTypes = {"*PGM", "*FILE", "*SRVPGM"};
// DEPLOY is listed twice to weight the uniform draw: it gets two events in six, the others one in
// six.
constexpr std::array<std::string_view, 6> kProfiles = {"DEPLOY", "DEPLOY", "DEVJOE", "APPANN", "BACKUP", "QSECOFR"};
constexpr std::int64_t kDayMicros = 86400LL * 1000000;

// Micros since 2025-01-15 00:00:00, in the Db2 form or the ISO local form.
std::string stamp(std::int64_t micros, bool db2) {
  // Counts forward from midnight on the 15th, so micros must not be negative; 90061000005 gives
  // day 16, 01:01:01.000005. The month is fixed text, which limits the range to the end of
  // January.
  const auto seconds = micros / 1000000;
  const auto fraction = micros % 1000000;
  const int day = 15 + static_cast<int>(seconds / 86400);
  const auto s = seconds % 86400;
  char buf[40];
  if (db2) {
    std::snprintf(buf, sizeof buf, "2025-01-%02d-%02lld.%02lld.%02lld.%06lld", day, static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), static_cast<long long>(fraction));
  } else {
    std::snprintf(buf, sizeof buf, "2025-01-%02d %02lld:%02lld:%02lld.%06lld", day, static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), static_cast<long long>(fraction));
  }
  return buf;
}

std::string objectName(std::size_t library, std::size_t index) {
  char buf[32];
  // The precision keeps three letters of the library, so ORDLIB and ORDDTA both yield ORD00007 for
  // index 7; only the library cell tells such objects apart.
  std::snprintf(buf, sizeof buf, "%.3s%05zu", kLibraries[library].data(), index);
  return buf;
}

// Cells are copied verbatim without quoting, so none may contain the delimiter or a line break.
class Writer {
 public:
  Writer(char delimiter, bool crlf) : delimiter_(delimiter), eol_(crlf ? "\r\n" : "\n") {}
  // Cells in header order; record_kind first.
  void row(std::initializer_list<std::string_view> cells) { row(std::span(cells.begin(), cells.size())); }
  void row(std::span<const std::string_view> cells) {
    bool first = true;
    for (std::string_view c : cells) {
      if (!first) out += delimiter_;
      first = false;
      out.append(c);
    }
    out += eol_;
  }
  std::string out;

 private:
  char delimiter_;
  std::string eol_;
};

}  // namespace

std::string GenerateExtract(const ExtractGenOptions& o) {
  Writer w(o.delimiter, o.crlf);
  Random rng{o.seed};
  w.out.reserve(o.events * 190 + o.objectsPerLibrary * 3 * 60 + 4096);
  std::array<std::string_view, audit::kKnownColumns> header;
  // The header follows the order of audit::Col, while the rows below are positional, so reordering
  // that enum means editing each row list too.
  for (std::size_t c = 0; c < header.size(); ++c) header[c] = audit::ColumnName(static_cast<audit::Col>(c));
  w.row(header);
  auto meta = [&](std::string_view key, std::string_view value) {
    w.row({"meta", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", key, value, "", ""});
  };
  meta("script_version", "1");
  meta("window_start", "2025-01-15 00:00:00");
  meta("window_end", "2025-01-16 00:00:00");
  meta("observed_at", "2025-01-16 00:30:00");
  meta("system_name", "PRODSYS1");
  meta("release", "7.5");
  meta("ptf_level", "SF99750 lvl 12");
  meta("event_count", std::to_string(o.events));

  auto sysval = [&](std::string_view key, std::string_view value) {
    w.row({"sysval", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", key, value, "", ""});
  };
  sysval("QAUDCTL", "*AUDLVL *OBJAUD *NOQTEMP");
  sysval("QAUDLVL", "*AUTFAIL *CREATE *DELETE *OBJMGT *SAVRST *SECURITY");
  sysval("QAUDLVL2", "*NONE");

  // Receivers: equal slices of the day plus an hour either side; the last
  // one is still attached.
  const std::size_t receivers = o.receivers == 0 ? 1 : o.receivers;
  // With 24 receivers a slice is one hour. Each detach time equals the next attach time, which
  // leaves no gap between receivers.
  const std::int64_t slice = kDayMicros / static_cast<std::int64_t>(receivers);
  std::vector<std::string> receiverNames;
  for (std::size_t r = 0; r < receivers; ++r) {
    char name[32];
    std::snprintf(name, sizeof name, "AUDRCV%04zu", r + 1);
    receiverNames.emplace_back(name);
    const std::int64_t attach = r == 0 ? 0 : slice * static_cast<std::int64_t>(r);
    const bool last = r + 1 == receivers;
    const std::string attachText = r == 0 ? "2025-01-14-23.00.00.000000" : stamp(attach, true);
    const std::string detachText = last ? "" : stamp(slice * static_cast<std::int64_t>(r + 1), true);
    // With 24 receivers, the first 21 are SAVED, the next two ONLINE and the last ATTACHED with an
    // empty detach time.
    w.row({"receiver", "", "", "", "", "", "", "", "", "", "", "", "", "", "AUDLIB", name, attachText, detachText, "",
           last ? "ATTACHED" : (r + 3 < receivers ? "SAVED" : "ONLINE"), "", ""});
  }

  for (std::size_t l = 0; l < kLibraries.size(); ++l) {
    for (std::size_t i = 0; i < o.objectsPerLibrary; ++i) {
      const std::string name = objectName(l, i);
      // The type depends only on the index, and events use the same formula, so object 7 is a
      // *FILE in both places.
      w.row({"objaudit", "", "", "", "", "", "", "", "", "", "", kLibraries[l], name, kTypes[i % kTypes.size()], "",
             "", "", "", "", i % 10 == 0 ? "*ALL" : "*CHANGE", "", ""});
    }
    const std::string count = std::to_string(o.objectsPerLibrary);
    w.row({"meta", "", "", "", "", "", "", "", "", "", "", kLibraries[l], "", "", "", "", "", "", "inventory_count", count,
           "", ""});
  }

  constexpr std::array<std::string_view, 8> kEntryTypes = {"ZC", "ZC", "ZC", "CO", "DO", "OR", "OM", "ZC"};
  for (std::size_t i = 0; i < o.events; ++i) {
    // Exact for up to 2e8 events.
    const auto at = static_cast<std::int64_t>(static_cast<std::uint64_t>(i) * kDayMicros / o.events);
    // The slice is rounded down, so the last micros of the day can fall past the final one: with 7
    // receivers, 7 slices end 6 micros short of midnight. The clamp keeps the index inside
    // receiverNames.
    const std::size_t receiver = std::min(receivers - 1, static_cast<std::size_t>(at / slice));
    // Draws share one generator state, so adding, removing or moving one changes the values that
    // follow.
    const std::string_view type = kEntryTypes[rng.below(kEntryTypes.size())];
    const std::string_view profile = kProfiles[rng.below(kProfiles.size())];
    const bool production = rng.below(20) != 0;
    const std::size_t library = rng.below(kLibraries.size());
    // An empty inventory still draws, from a range of one: below(0) would return 0 without
    // advancing the generator.
    const std::size_t object = rng.below(o.objectsPerLibrary == 0 ? 1 : o.objectsPerLibrary);
    // About one event in twenty lands in QGPL, which has no inventory rows and is not a production
    // library in the configuration.
    const std::string objectLib = production ? std::string(kLibraries[library]) : "QGPL";
    const std::string name = objectName(library, object);
    const std::string job = std::to_string(100000 + rng.below(900000)) + "/" + std::string(profile) + "/QPADEV" +
                            std::to_string(1000 + rng.below(9000));
    const std::string remote = "10.20." + std::to_string(rng.below(256)) + "." + std::to_string(rng.below(256));
    const std::string sequence = std::to_string(1000000 + i);
    const bool om = type == "OM";
    // Every fourth event, starting with the first, has the ISO local timestamp, the rest the Db2
    // form. Only OM events fill the last two cells.
    w.row({"event", type, stamp(at, i % 4 != 0), sequence, profile, job, profile, "QSYS",
           type == "OR" ? "RSTOBJ" : "QCMD", remote, "PRODSYS1", objectLib, name, kTypes[object % kTypes.size()],
           "AUDLIB", receiverNames[receiver], "", "", "", "", om ? objectLib : "", om ? name + "OLD" : ""});
  }
  // A member of a local object is not moved implicitly on return; without the move the whole
  // extract would be copied.
  return std::move(w.out);
}

audit::Config GeneratedExtractConfig(const ExtractGenOptions& options) {
  audit::Config c;
  // GenerateExtract never reads the zone, so changing it alters how the timestamps are interpreted
  // but not the extract's bytes.
  c.SystemTimezone = options.zone;
  c.ProductionLibraries = {"ORDLIB", "ORDDTA", "INVLIB"};
  c.Applications = {{"Order entry", {"ORDLIB", "ORDDTA"}}, {"Inventory", {"INVLIB"}}};
  c.People = {{"Joe Developer", {"DEVJOE"}, {"joe@example.com"}, {"developer"}},
              {"Ann Approver", {"APPANN"}, {"ann@example.com"}, {"approver"}}};
  c.ServiceProfiles = {{"DEPLOY", "deployment"}, {"BACKUP", "nightly backup"}};
  // Matches a file directly under src with a lowercase extension: src/ord001.rpgle captures ord001
  // and rpgle, while a deeper path does not match.
  c.SourceMapping = {{"^src/([^/]+)\\.([a-z]+)$"}};
  return c;
}

}  // namespace tallowmere::bench
