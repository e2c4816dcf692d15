/*
 * Checks how the rows of an extract become events, receivers, system values and audited objects,
 * and which fault is told for a bad row. Tests write rows with ExtractBuilder, which supplies the
 * cells they leave out, and have ParseExtract read the text under a Paris configuration. Good
 * input goes through read, which returns the Extract to inspect; bad input goes through errorOf,
 * which returns the message. Messages name line and column, so the order in which rows are added
 * matters too.
 */
#include <gtest/gtest.h>

#include "audit/ingest/parse_extract.h"
#include "audit/ingest/parse_time.h"
#include "extract_builder.h"
#include "support/error_text.h"
#include "support/zones.h"

namespace tallowmere::audit {
namespace {

using testing::Cells;
using testing::ExtractBuilder;
using testing::KnownColumns;
using tallowmere::testing::ErrorText;
using tallowmere::testing::ParisZone;

// Times without an offset are read in this zone, and the failure cases rely on its clock changes:
// 2024-10-27 02:30 occurs twice there, 2024-03-31 02:30 not at all.
Config paris() {
  Config c;
  c.SystemTimezone = "Europe/Paris";
  return c;
}

std::string errorOf(const ExtractBuilder& b) { return ErrorText(ParseExtract(b.Build(), paris())); }

// A failed parse is recorded but does not end the test: the caller gets an empty Extract. Callers
// must therefore assert a list's size before indexing it, or use at(0), which throws.
Extract read(const ExtractBuilder& b) {
  auto r = ParseExtract(b.Build(), paris());
  EXPECT_TRUE(r) << r.error();
  return r ? std::move(r).value() : Extract{};
}

base::Instant at(std::string_view text) { return *parseTime(text, ParisZone()); }

// Lower and mixed case input shows which columns are upper-cased (type, profile and both objects)
// and which keep their case (job, program, address, system and receiver).
TEST(EventRows, FillEveryFieldWithItsCaseRule) {
  const Extract x = read(ExtractBuilder().Event({{"entry_type", " co "},
                                                 {"entry_timestamp", " 2025-03-03-10.15.22.5 "},
                                                 {"sequence_number", " 42 "},
                                                 {"user_name", "qsecofr"},
                                                 {"qualified_job_name", "123456/quser/qzdasoinit"},
                                                 {"job_user", "ignored"},
                                                 {"program_library", "qsys"},
                                                 {"program_name", "qcmd"},
                                                 {"remote_address", "fe80::1%Eth0"},
                                                 {"system_name", "prodSys1"},
                                                 {"object_library", "ordlib"},
                                                 {"object_name", "ordent"},
                                                 {"object_type", "*pgm"},
                                                 {"receiver_library", "audLib"},
                                                 {"receiver_name", "audRcv1"},
                                                 {"previous_library", "oldlib"},
                                                 {"previous_name", "oldent"}}));
  ASSERT_EQ(x.Events.size(), 1u);
  const AuditEvent& e = x.Events[0];
  EXPECT_EQ(e.Type, "CO");
  EXPECT_EQ(e.Timestamp, at("2025-03-03 10:15:22.5"));
  EXPECT_EQ(e.Timestamp.zone(), ParisZone());
  EXPECT_EQ(e.Sequence, "42");
  EXPECT_EQ(e.Profile, "QSECOFR");
  EXPECT_EQ(e.Job.Number, "123456");
  EXPECT_EQ(e.Job.User, "quser");
  EXPECT_EQ(e.Job.Name, "qzdasoinit");
  EXPECT_EQ(e.Program.Library, "qsys");
  EXPECT_EQ(e.Program.Name, "qcmd");
  EXPECT_EQ(e.RemoteAddress, "fe80::1%Eth0");
  EXPECT_EQ(e.System, "prodSys1");
  EXPECT_EQ(e.Object, (Object{"ORDLIB", "ORDENT", "*PGM"}));
  // No column holds the type of the previous object; it takes the type of the object itself.
  EXPECT_EQ(e.PreviousObject, (Object{"OLDLIB", "OLDENT", "*PGM"}));
  EXPECT_EQ(e.ReceiverLibrary, "audLib");
  EXPECT_EQ(e.ReceiverName, "audRcv1");
  std::string ref;
  appendEventRef(ref, e);
  EXPECT_EQ(ref, "audLib/audRcv1/42");
}

TEST(EventRows, UpperCaseIsUnicode) {
  const Extract x = read(ExtractBuilder().Event({{"object_name", "\xC3\xB6rdent"}, {"user_name", "\xC3\xA9tienne"}}));
  EXPECT_EQ(x.Events.at(0).Object.Name, "\xC3\x96RDENT");
  EXPECT_EQ(x.Events.at(0).Profile, "\xC3\x89TIENNE");
}

// The qualified name splits at its solidi into number, user and name. Two solidi alone give three
// empty parts and job_user is not used; only a wholly empty cell falls back to it.
TEST(EventRows, JobNames) {
  struct Case {
    std::string qualified, jobUser;
    Job job;
  };
  // Jobs are listed as name, user, number. In the last case the cell is trimmed before it is
  // split, so the blanks around the inner solidi stay in the parts.
  const std::vector<Case> cases = {
      {"123456/QUSER/QZDASOINIT", "X", {"QZDASOINIT", "QUSER", "123456"}},
      {"//", "DEVJOE", {"", "", ""}},
      {"", "DEVJOE", {"", "DEVJOE", ""}},
      {" a / b / c ", "", {" c", " b ", "a "}},
  };
  for (const auto& c : cases) {
    const Extract x = read(ExtractBuilder().Event({{"qualified_job_name", c.qualified}, {"job_user", c.jobUser}}));
    ASSERT_EQ(x.Events.size(), 1u);
    EXPECT_EQ(x.Events[0].Job.Name, c.job.Name) << c.qualified;
    EXPECT_EQ(x.Events[0].Job.User, c.job.User) << c.qualified;
    EXPECT_EQ(x.Events[0].Job.Number, c.job.Number) << c.qualified;
  }
}

// A row reports one fault, the first its checks meet. The cases with two bad cells pin that order:
// timestamp, entry type, previous name of an OM event, sequence, object, receiver.
TEST(EventRows, Failures) {
  const std::string om = "required for OM events; re-export with the current extraction script";
  // The limit is on the count of digits, so 22 of them fail. A sign, a letter, an empty cell and a
  // digit outside ASCII get the same text.
  const std::string digits = "expected up to 21 decimal digits";
  struct Case {
    Cells cells;
    std::string error;  // after "line 2: column "
  };
  const std::vector<Case> cases = {
      {{{"entry_timestamp", "2025-03-03T10:00:00"}},
       "entry_timestamp: invalid timestamp \"2025-03-03T10:00:00\"; expected ISO timestamp or Db2 timestamp"},
      {{{"entry_timestamp", ""}}, "entry_timestamp: invalid timestamp \"\"; expected ISO timestamp or Db2 timestamp"},
      {{{"entry_timestamp", "2024-10-27 02:30:00"}}, "entry_timestamp: ambiguous local time; supply an explicit UTC offset"},
      {{{"entry_timestamp", "bad"}, {"entry_type", "CA"}},
       "entry_timestamp: invalid timestamp \"bad\"; expected ISO timestamp or Db2 timestamp"},
      {{{"entry_type", "CA"}}, "entry_type: unknown journal type"},
      {{{"entry_type", ""}}, "entry_type: unknown journal type"},
      {{{"entry_type", "OM"}, {"previous_name", "X"}}, "previous_library: " + om},
      {{{"entry_type", " om "}, {"previous_library", "X"}}, "previous_name: " + om},
      {{{"entry_type", "OM"}, {"sequence_number", "x"}}, "previous_library: " + om},
      {{{"sequence_number", "1234567890123456789012"}}, "sequence_number: " + digits},
      {{{"sequence_number", "12a"}}, "sequence_number: " + digits},
      {{{"sequence_number", "-1"}}, "sequence_number: " + digits},
      {{{"sequence_number", ""}}, "sequence_number: " + digits},
      {{{"sequence_number", "\xD9\xA1"}}, "sequence_number: " + digits},
      {{{"sequence_number", ""}, {"object_library", ""}}, "sequence_number: " + digits},
      {{{"object_library", " "}, {"receiver_name", ""}}, "object_library: required for an event"},
      {{{"object_name", ""}}, "object_name: required for an event"},
      {{{"object_type", ""}}, "object_type: required for an event"},
      {{{"receiver_library", ""}}, "receiver_library: required for an event"},
      {{{"receiver_name", ""}}, "receiver_name: required for an event"},
      {{{"qualified_job_name", "123456/QUSER"}}, "qualified_job_name: expected number/user/name"},
      {{{"qualified_job_name", "1/2/3/4"}}, "qualified_job_name: expected number/user/name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(ExtractBuilder().Event(c.cells)), "line 2: column " + c.error);
  }
}

TEST(EventRows, OmWithoutThePreviousColumns) {
  std::vector<std::string> cols = KnownColumns();
  std::erase(cols, "previous_library");
  std::erase(cols, "previous_name");
  EXPECT_EQ(errorOf(ExtractBuilder().Columns(cols).Event().Event({{"entry_type", "OM"}})),
            "line 3: column previous_library: required for OM events; re-export with the current extraction script");
  const Extract x = read(ExtractBuilder().Columns(cols).Event({{"entry_type", "DO"}}));
  EXPECT_EQ(x.Events.at(0).PreviousObject, (Object{"", "", "*PGM"}));
}

TEST(EventRows, References) {
  // Same sequence on another receiver, in another case, or with leading zeros: distinct.
  const Extract x = read(ExtractBuilder()
                             .Event({{"sequence_number", "7"}})
                             .Event({{"sequence_number", "7"}, {"receiver_name", "AUDRCV0002"}})
                             .Event({{"sequence_number", "7"}, {"receiver_name", "audrcv0001"}})
                             .Event({{"sequence_number", "007"}})
                             .Event({{"sequence_number", "7"}, {"receiver_library", "AUDLIB/AUDRCV0001"},
                                     {"receiver_name", "X"}}));
  // All five are accepted. Sequences are compared as text, so 007 is not 7, and the solidus in the
  // last row's library gives that event the reference AUDLIB/AUDRCV0001/X/7.
  ASSERT_EQ(x.Events.size(), 5u);
  EXPECT_EQ(x.Events[1].ReceiverName, "AUDRCV0002");  // file order

  EXPECT_EQ(errorOf(ExtractBuilder().Event({{"sequence_number", "7"}}).Event().Event({{"sequence_number", " 7 "}})),
            "line 4: column sequence_number: duplicate event reference AUDLIB/AUDRCV0001/7");
  // The reference text counts, not its parts: a solidus inside a name can
  // make two different parts spell the same reference.
  EXPECT_EQ(errorOf(ExtractBuilder()
                        .Event({{"sequence_number", "9"}, {"receiver_library", "A/B"}, {"receiver_name", "C"}})
                        .Event({{"sequence_number", "9"}, {"receiver_library", "A"}, {"receiver_name", "B/C"}})),
            "line 3: column sequence_number: duplicate event reference A/B/C/9");
  // The duplicate outranks a malformed job name.
  EXPECT_EQ(errorOf(ExtractBuilder()
                        .Event({{"sequence_number", "5"}})
                        .Event({{"sequence_number", "5"}, {"qualified_job_name", "x"}})),
            "line 3: column sequence_number: duplicate event reference AUDLIB/AUDRCV0001/5");
}

TEST(EventRows, ManyEventsKeepFileOrderAndStayUnique) {
  ExtractBuilder b;
  for (int i = 0; i < 3000; ++i) {
    // The times alternate between 12:00 and 08:00, so sorting by time would show in the sequences,
    // which the builder numbers from 1. Row i goes to receiver i % 3, which gives R1 the sequences
    // 2, 5, 8 and so on.
    b.Event({{"entry_timestamp", i % 2 ? "2025-03-03 12:00:00" : "2025-03-03 08:00:00"},
             {"receiver_name", "R" + std::to_string(i % 3)}});
  }
  const Extract x = read(b);
  ASSERT_EQ(x.Events.size(), 3000u);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(x.Events[static_cast<std::size_t>(i)].Sequence, std::to_string(i + 1));
  b.Event({{"sequence_number", "2999"}, {"receiver_name", "R1"}});
  EXPECT_EQ(errorOf(b), "line 3002: column sequence_number: duplicate event reference AUDLIB/R1/2999");
}

// A receiver's sequences in ascending order need no look-up; the first one
// out of order must still find every earlier reference, those read while
// they were in order included, and so must every one after it.
TEST(EventRows, ReferencesOutOfOrder) {
  // A leading zero puts the event in R0, anything else in R1, so "05" and "5" belong to receivers
  // that each have their own order.
  auto events = [](std::initializer_list<const char*> sequences) {
    ExtractBuilder b;
    for (const char* s : sequences) b.Event({{"sequence_number", s}, {"receiver_name", s[0] == '0' ? "R0" : "R1"}});
    return b;
  };
  // In R1 the sequences 5, 6, 10 rise as numbers though not as text, and 9 is the first out of
  // order. Those after it fall below and above earlier ones, but none repeats.
  const Extract x = read(events({"5", "6", "10", "9", "05", "3", "11", "4", "100"}));
  ASSERT_EQ(x.Events.size(), 9u);
  EXPECT_EQ(x.Events[3].Sequence, "9");
  struct Case {
    std::initializer_list<const char*> sequences;
    const char* error;
  };
  // The repeated sequence was either read before the order broke, as in 5, 6, 3, 6, or was the one
  // that broke it, as in 5, 3, 4, 3. In 5, 05, 4, 05 the break is in R1 and the repeat in R0.
  for (const Case& c : {
           Case{{"5", "6", "3", "6"}, "line 5: column sequence_number: duplicate event reference AUDLIB/R1/6"},
           Case{{"5", "6", "3", "5"}, "line 5: column sequence_number: duplicate event reference AUDLIB/R1/5"},
           Case{{"5", "3", "4", "3"}, "line 5: column sequence_number: duplicate event reference AUDLIB/R1/3"},
           Case{{"5", "05", "4", "05"}, "line 5: column sequence_number: duplicate event reference AUDLIB/R0/05"},
           Case{{"10", "9", "10"}, "line 4: column sequence_number: duplicate event reference AUDLIB/R1/10"},
       }) {
    EXPECT_EQ(errorOf(events(c.sequences)), c.error);
  }
}

TEST(ReceiverRows, Read) {
  const Extract x = read(ExtractBuilder()
                             .Receiver({{"receiver_name", "rcv2"}, {"value", "attached"}, {"detach_ts", ""}})
                             .Receiver({{"receiver_name", "RCV1"}, {"attach_ts", "2025-03-01T00:00:00Z"}})
                             .Receiver({{"receiver_name", "RCV1"}}));
  ASSERT_EQ(x.Coverage.Receivers.size(), 3u);
  const Receiver& r = x.Coverage.Receivers[0];
  EXPECT_EQ(r.Library, "AUDLIB");
  EXPECT_EQ(r.Name, "rcv2");
  EXPECT_EQ(r.Status, "attached");
  EXPECT_EQ(r.Attach, at("2025-03-02 00:00:00"));
  // An empty detach time is no error; it is kept as the zero instant.
  EXPECT_TRUE(r.Detach.IsZero());
  EXPECT_EQ(x.Coverage.Receivers[1].Name, "RCV1");
  EXPECT_EQ(x.Coverage.Receivers[1].Detach, at("2025-03-05 00:00:00"));
  EXPECT_EQ(x.Coverage.Receivers[1].Attach.zone(), ParisZone());
}

// Attach time, detach time and identity are checked in that order, as the cases with an empty
// receiver_name show.
TEST(ReceiverRows, Failures) {
  // One text covers an unreadable detach time and one that is too early, whereas attach_ts tells
  // what is wrong. A detach time equal to the default attach time, 2025-03-02 00:00, is refused
  // too.
  const std::string detach = "detach_ts: invalid or not after attach_ts";
  struct Case {
    Cells cells;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"attach_ts", "x"}, {"receiver_name", ""}},
       "attach_ts: invalid timestamp \"x\"; expected ISO timestamp or Db2 timestamp"},
      {{{"attach_ts", "2024-03-31 02:30:00"}}, "attach_ts: nonexistent local time; supply an explicit UTC offset"},
      {{{"detach_ts", "2025-03-02 00:00:00"}}, detach},
      {{{"detach_ts", "2025-03-01 23:00:00"}}, detach},
      {{{"detach_ts", "2025-03-01T23:00:00Z"}}, detach},  // the same instant as the attach time
      {{{"detach_ts", "2024-10-27 02:30:00"}}, detach},
      {{{"detach_ts", "later"}, {"receiver_name", ""}}, detach},
      {{{"receiver_library", ""}}, "receiver_name: receiver identity required"},
      {{{"receiver_name", " "}}, "receiver_name: receiver identity required"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(ExtractBuilder().Receiver(c.cells)), "line 2: column " + c.error);
}

// Keys are trimmed and upper-cased before they are compared, and a repeat fails even when the
// values agree. An empty key is accepted once; a blank one counts as the same key.
TEST(SysvalRows, ReadAndDuplicates) {
  const Extract x = read(ExtractBuilder().Sysval(" qaudlvl ", " *create  *delete ").Sysval("", "").Sysval("QAUDCTL", "*NONE"));
  EXPECT_EQ(x.Coverage.Sysvals,
            (std::map<std::string, std::string>{{"QAUDLVL", "*create  *delete"}, {"", ""}, {"QAUDCTL", "*NONE"}}));
  EXPECT_EQ(errorOf(ExtractBuilder().Sysval("qaudlvl", "a").Sysval("QAUDLVL", "a")),
            "line 3: column key: duplicate system value");
  EXPECT_EQ(errorOf(ExtractBuilder().Sysval("", "a").Sysval(" ", "b")), "line 3: column key: duplicate system value");
}

// The identity is upper-cased but the audit value keeps its case. Unlike a system value, an object
// may be listed twice: entries 0 and 2 are the same object.
TEST(ObjauditRows, ReadAndFailures) {
  const Extract x = read(ExtractBuilder()
                             .Objaudit("ordlib", "b", "*file", "*change")
                             .Objaudit("ORDLIB", "A", "*PGM", "*ALL")
                             .Objaudit("ordlib", "b", "*file", "*NONE"));
  ASSERT_EQ(x.Coverage.Objects.size(), 3u);
  EXPECT_EQ(x.Coverage.Objects[0].Object, (Object{"ORDLIB", "B", "*FILE"}));
  EXPECT_EQ(x.Coverage.Objects[0].Value, "*change");
  EXPECT_EQ(x.Coverage.Objects[1].Object.Name, "A");
  EXPECT_EQ(x.Coverage.Objects[2].Value, "*NONE");
  // The first entry spells out std::tuple because the list takes its element type from it; the
  // others can then be bare braces. Whichever part is empty or blank, the fault is told at
  // object_name.
  for (auto [lib, name, type] : {std::tuple{"", "A", "*PGM"}, {"L", " ", "*PGM"}, {"L", "A", ""}}) {
    EXPECT_EQ(errorOf(ExtractBuilder().Objaudit(lib, name, type, "*ALL")),
              "line 2: column object_name: object identity required");
  }
}

// Mixes the kinds of row and puts the later time and the later name first, so that sorting a list
// by either would be noticed.
TEST(ExtractRows, ListsKeepFileOrderAcrossKinds) {
  const Extract x = read(ExtractBuilder()
                             .Event({{"entry_timestamp", "2025-03-03 20:00:00"}, {"object_name", "Z"}})
                             .Receiver({{"receiver_name", "B"}})
                             .Objaudit("L", "Z", "*PGM", "*ALL")
                             .Event({{"entry_timestamp", "2025-03-03 01:00:00"}, {"object_name", "A"}})
                             .Receiver({{"receiver_name", "A"}})
                             .Objaudit("L", "A", "*PGM", "*ALL"));
  ASSERT_EQ(x.Events.size(), 2u);
  EXPECT_EQ(x.Events[0].Object.Name, "Z");
  EXPECT_EQ(x.Events[1].Object.Name, "A");
  EXPECT_EQ(x.Coverage.Receivers.at(0).Name, "B");
  EXPECT_EQ(x.Coverage.Objects.at(0).Object.Name, "Z");
}

}  // namespace
}  // namespace tallowmere::audit
