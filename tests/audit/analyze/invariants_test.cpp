/*
 * Runs the analysis on 300 generated inputs and checks rules that must hold whatever the input,
 * rather than exact results. Generate turns a seed into a configuration, an extract and commits;
 * the test dumps the inputs, analyses them, and compares the dumps again to show nothing was
 * modified. The Dump overloads write records out as text, so whole reports can be compared with
 * one string comparison, and a second run on the same inputs must give the same text. A field left
 * out of Dump is a field these comparisons cannot see.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "fixture.h"
#include "support/zones.h"

namespace tallowmere::audit {
namespace {

using testing::Analyze;
using testing::EventRefOf;
using testing::Paris;
using testing::ThreeApps;

// ---- Canonical text of every field, to compare records whole ----

std::string T(const Instant& t) {
  // The zero Instant prints as "-", so an unset detach or observation time stays distinct from a
  // real one.
  if (t.IsZero()) return "-";
  return FormatRfc3339(t, true);
}

void Dump(std::ostream& o, const Object& x) { o << x.Library << '/' << x.Name << ' ' << x.Type << ';'; }

void Dump(std::ostream& o, const AuditEvent& e) {
  o << e.Type << ' ' << T(e.Timestamp) << ' ' << e.Sequence << ' ' << e.Profile << ' ' << e.Job.Name << '/' << e.Job.User
    << '/' << e.Job.Number << ' ' << e.Program.Library << '/' << e.Program.Name << ' ' << e.RemoteAddress << ' '
    << e.System << ' ';
  Dump(o, e.Object);
  Dump(o, e.PreviousObject);
  o << e.ReceiverLibrary << '/' << e.ReceiverName << '\n';
}

void Dump(std::ostream& o, const Coverage& c) {
  o << T(c.ObservedAt) << ' ' << T(c.Window.Start) << ' ' << T(c.Window.End) << '\n';
  for (const Receiver& r : c.Receivers) o << r.Library << '/' << r.Name << ' ' << r.Status << ' ' << T(r.Attach) << ' ' << T(r.Detach) << '\n';
  for (const auto& [k, v] : c.Sysvals) o << k << '=' << v << '\n';
  for (const ObjectAudit& a : c.Objects) {
    Dump(o, a.Object);
    o << a.Value << '\n';
  }
  for (const auto& [k, v] : c.Inventory) o << k << '#' << v << '\n';
  for (const Interval& g : c.Gaps) o << "gap " << T(g.Start) << ' ' << T(g.End) << '\n';
  for (const Object& x : c.UnauditedObjects) Dump(o, x);
  for (const std::string& m : c.Missing) o << m << '\n';
  o << c.Complete << '\n';
}

std::string Dump(const Extract& x) {
  std::ostringstream o;
  for (const AuditEvent& e : x.Events) Dump(o, e);
  Dump(o, x.Coverage);
  for (const auto& [k, v] : x.Metadata) o << k << '=' << v << '\n';
  return o.str();
}

std::string Dump(const std::vector<Commit>& commits) {
  std::ostringstream o;
  for (const Commit& c : commits) {
    o << c.Hash << ' ' << c.AuthorEmail << ' ' << T(c.Timestamp) << ' ' << c.AuthorAmbiguous;
    for (const std::string& p : c.Paths) o << ' ' << p;
    o << '\n';
  }
  return o.str();
}

// Takes the commits as well because results hold pointers into that vector; pass the same vector
// the report was made from.
std::string Dump(const Report& r, const std::vector<Commit>& commits) {
  std::ostringstream o;
  Dump(o, r.Coverage);
  for (const Finding& f : r.Findings) {
    o << f.Kind << '|' << severityText(f.Severity) << '|' << EventRefOf(f) << '|' << findingPerson(f) << '|'
      << findingCommitRef(f) << '|' << findingDetail(f) << '|';
    Dump(o, findingObject(f));
    o << findingProfile(f) << '|' << T(findingTime(f)) << '\n';
  }
  for (const Section& s : r.Sections) {
    o << "section " << s.Name << '\n';
    for (const EventResult& e : s.Events) {
      Dump(o, *e.Event);
      // The commit is written as its index in the vector, with -1 for none. An index also tells
      // apart two commits that share a hash, which Generate does produce.
      o << e.Person << ' ' << (e.Commit == nullptr ? -1 : e.Commit - commits.data()) << '\n';
    }
  }
  o << r.Verdict << ' ' << r.EventCount << ' ' << r.GitEnabled << '\n';
  return o.str();
}

// ---- Generated inputs: small, varied, and deterministic per seed ----

struct Inputs {
  Config config = ThreeApps();
  Extract extract;
  std::vector<Commit> commits;
};

Inputs Generate(unsigned seed) {
  // The standard fixes the number sequence of mt19937 for a given seed, so a failing seed from the
  // trace can be run again by itself.
  std::mt19937 rng(seed);
  // The list must not be empty, since its size is the divisor.
  auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  auto chance = [&](unsigned percent) { return rng() % 100 < percent; };
  auto at = [&](int minutes, int seconds = 0) {
    // Minutes count from the start of the window, so 720 is 12:00 and negative values fall on the
    // day before. Nanoseconds are 0, 250 or 500 million, which lets two times in the same minute
    // differ by less than a second. Each call draws from the generator, even at(0).
    const Instant base = Paris(2025, 3, 1, 0, 0, 0);
    return Instant(base.unixSeconds() + minutes * 60 + seconds, static_cast<std::int32_t>(rng() % 3) * 250000000,
                   tallowmere::testing::ParisZone());
  };
  const std::vector<std::string> libs = {"PRODLIB", "BILLLIB", "BILLLIB2", "STOCKLIB", "QGPL"};
  const std::vector<std::string> names = {"ORDENT", "ORDLST", "INVPOST", "STKUPD", "CUSTMNT"};
  const std::vector<std::string> types = {"*PGM", "*FILE", "*SRVPGM"};
  const std::vector<std::string> profiles = {"DEVJOE", "QPGMR", "APPANN", "DEPLOY", "STRANGER"};
  const std::vector<std::string> statuses = {"ONLINE", "SAVED", "ATTACHED", "DAMAGED", "online"};

  Inputs in = {};
  Coverage& c = in.extract.Coverage;
  c.Window = {at(0), at(720)};
  // Unset in about one run in ten; otherwise from 10:00 to 13:59, so observation falls before, at
  // or after the end of the window.
  c.ObservedAt = chance(10) ? Instant() : at(600 + static_cast<int>(rng() % 240));
  for (int i = 0, n = static_cast<int>(rng() % 6); i < n; ++i) {
    // Starts run from 100 minutes before the window to 799 minutes into it. A detach lies 0 to 399
    // minutes later, so an interval can be empty, and with offset 0 the separate sub-second draws
    // can even put the detach before the attach.
    const int start = static_cast<int>(rng() % 900) - 100;
    const Instant detach = chance(20) ? Instant() : at(start + static_cast<int>(rng() % 400));
    // At most five receivers share four names, so repeated names are common, and five always
    // include a repeat.
    c.Receivers.push_back({"QSYS", "R" + std::to_string(rng() % 4), pick(statuses), at(start), detach});
  }
  if (chance(80)) c.Sysvals["QAUDCTL"] = chance(80) ? "*AUDLVL *OBJAUD" : "*AUDLVL";
  if (chance(80)) c.Sysvals["QAUDLVL"] = chance(50) ? "*CREATE *DELETE *OBJMGT *SAVRST" : "*AUDLVL2";
  if (chance(50)) c.Sysvals["QAUDLVL2"] = "*CREATE *DELETE *OBJMGT *SAVRST";
  std::map<std::string, std::int64_t> rows;
  for (int i = 0, n = static_cast<int>(rng() % 8); i < n; ++i) {
    ObjectAudit a{{pick(libs), pick(names), pick(types)}, chance(80) ? "*CHANGE" : pick({"*NONE", "*USRPRF", "", "*ALL"})};
    c.Objects.push_back(a);
  }
  for (const std::string& lib : in.config.ProductionLibraries) {
    std::int64_t n = 0;
    // The inventory equals the number of object rows for the library, so counts agree whenever an
    // entry exists. One library in ten gets no entry at all.
    for (const ObjectAudit& a : c.Objects) n += a.Object.Library == lib ? 1 : 0;
    if (chance(90)) c.Inventory[lib] = n;
  }
  for (int i = 0, n = static_cast<int>(rng() % 30); i < n; ++i) {
    AuditEvent e = testing::Change(pick({"CO", "DO", "ZC", "OR", "OM"}), at(static_cast<int>(rng() % 720)),
                                   std::to_string(i), pick(profiles), pick(libs), pick(names), pick(types));
    // The previous object keeps the type but may be in another library, so one event can touch two
    // applications, or one application and QGPL.
    if (e.Type == "OM") e.PreviousObject = {pick(libs), pick(names), e.Object.Type};
    in.extract.Events.push_back(e);
  }
  for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i) {
    std::vector<std::string> paths;
    for (int p = 0, m = 1 + static_cast<int>(rng() % 3); p < m; ++p) {
      // The names match four of the five object names; CUSTMNT never has a commit. "md" fits the
      // source pattern too but yields a type no generated object has.
      paths.push_back("src/" + pick({"ordent", "ordlst", "invpost", "stkupd"}) + "." +
                      pick({"pgm", "dspf", "prtf", "md"}));
    }
    // Five hashes for up to eleven commits force duplicates, and x@y belongs to nobody in
    // ThreeApps.
    in.commits.push_back(testing::MakeCommit(std::to_string(rng() % 5), pick({"joe@example.com", "ann@example.com", "x@y"}),
                                             at(static_cast<int>(rng() % 720)), paths, chance(15)));
  }
  return in;
}

TEST(Invariants, HoldOnGeneratedInputs) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    const Inputs in = Generate(seed);
    const std::string extractBefore = Dump(in.extract);
    const std::string commitsBefore = Dump(in.commits);
    // Every third seed runs with Git off while commits are still passed in, to show that they are
    // then ignored.
    const bool git = seed % 3 != 0;

    const Report r = Analyze(in.extract, in.commits, git, in.config);

    // Inputs are untouched.
    EXPECT_EQ(Dump(in.extract), extractBefore);
    EXPECT_EQ(Dump(in.commits), commitsBefore);

    // The count is the sum of the sections.
    std::int64_t results = 0;
    for (const Section& s : r.Sections) results += static_cast<std::int64_t>(s.Events.size());
    EXPECT_EQ(r.EventCount, results);

    // Every coverage finding stands for a Missing line or an unaudited object.
    std::size_t gapFindings = 0, unauditedFindings = 0;
    // Each coverage finding must match an entry here; the totals after the loop catch entries that
    // got no finding.
    for (const Finding& f : r.Findings) {
      if (f.Kind == "coverage_gap") {
        ++gapFindings;
        EXPECT_NE(std::find(r.Coverage.Missing.begin(), r.Coverage.Missing.end(), findingDetail(f)), r.Coverage.Missing.end());
      } else if (f.Kind == "unaudited_object") {
        ++unauditedFindings;
        EXPECT_NE(std::find(r.Coverage.UnauditedObjects.begin(), r.Coverage.UnauditedObjects.end(), findingObject(f)),
                  r.Coverage.UnauditedObjects.end());
      } else {
        EXPECT_FALSE(EventRefOf(f).empty());
        if (!git) {
          EXPECT_EQ(findingCommitRef(f), "");
        }
      }
    }
    EXPECT_EQ(gapFindings, r.Coverage.Missing.size());
    EXPECT_EQ(unauditedFindings, r.Coverage.UnauditedObjects.size());
    // Complete coverage allows no coverage finding, though event findings may remain; incomplete
    // coverage must show up as at least one finding.
    if (r.Coverage.Complete) {
      EXPECT_EQ(gapFindings + unauditedFindings, 0u);
    } else {
      EXPECT_FALSE(r.Findings.empty());
    }

    // Gaps are in ascending time, non-empty and apart.
    for (std::size_t i = 0; i < r.Coverage.Gaps.size(); ++i) {
      EXPECT_LT(r.Coverage.Gaps[i].Start, r.Coverage.Gaps[i].End);
      if (i > 0) {
        // Strictly less, so touching gaps must have been merged: 08:00 to 09:00 followed by 09:00
        // to 10:00 would fail.
        EXPECT_LT(r.Coverage.Gaps[i - 1].End, r.Coverage.Gaps[i].Start);
      }
    }

    // Commits are referenced, never copied.
    for (const Section& s : r.Sections) {
      for (const EventResult& e : s.Events) {
        if (e.Commit == nullptr) continue;
        EXPECT_TRUE(git);
        // The pointer must lie inside the caller's vector; a pointer to a copy would fall outside
        // it.
        EXPECT_GE(e.Commit, in.commits.data());
        EXPECT_LT(e.Commit, in.commits.data() + in.commits.size());
        // A commit made at the very instant of the event does not count as preceding it.
        EXPECT_LT(e.Commit->Timestamp, e.Event->Timestamp);
      }
    }

    // The same inputs give the same report.
    EXPECT_EQ(Dump(Analyze(in.extract, in.commits, git, in.config), in.commits), Dump(r, in.commits));
  }
}

}  // namespace
}  // namespace tallowmere::audit
