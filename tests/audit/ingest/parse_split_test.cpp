// The rows parsed in two parts at once give what one reader gives: the same
// extract, or the same first error of the file with its line, wherever near
// the middle the split falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audit/ingest/parse_extract.h"
#include "extract_builder.h"
#include "support/error_text.h"

namespace tallowmere::audit {
namespace {

using testing::ExtractBuilder;
using tallowmere::testing::ErrorText;

Config paris() {
  Config c;
  c.SystemTimezone = "Europe/Paris";
  return c;
}

// The zone name is part of the text, so equal moments held in different zones still differ here.
// The nanoseconds are a plain count without padding: one nanosecond prints as ".1", half a second
// as ".500000000".
std::string when(const base::Instant& t) {
  return std::to_string(t.unixSeconds()) + "." + std::to_string(t.nanos()) + "@" + t.zone().name();
}

// Flattens an extract into one text, so that a single comparison covers events, coverage and
// metadata along with their order. What is not added here goes uncompared, so a new field has to
// be listed below before a difference in it can be noticed.
std::string describe(const Extract& x) {
  std::string out;
  // The bar ends each cell, so that "ab" then "c" does not read like "a" then "bc".
  auto add = [&](std::string_view s) { out.append(s).append("|"); };
  for (const AuditEvent& e : x.Events) {
    for (const base::CompactString* s :
         {&e.Type, &e.Sequence, &e.Profile, &e.Job.Number, &e.Job.User, &e.Job.Name, &e.Program.Library,
          &e.Program.Name, &e.RemoteAddress, &e.System, &e.Object.Library, &e.Object.Name, &e.Object.Type,
          &e.PreviousObject.Library, &e.PreviousObject.Name, &e.PreviousObject.Type, &e.ReceiverLibrary,
          &e.ReceiverName}) {
      add(*s);
    }
    add(when(e.Timestamp));
    out += '\n';
  }
  for (const Receiver& r : x.Coverage.Receivers) {
    add(r.Library), add(r.Name), add(r.Status), add(when(r.Attach));
    add(when(r.Detach));
  }
  for (const ObjectAudit& o : x.Coverage.Objects) add(o.Object.Library), add(o.Object.Name), add(o.Object.Type), add(o.Value);
  for (const auto& [k, v] : x.Coverage.Sysvals) add(k), add(v);
  for (const auto& [k, v] : x.Coverage.Inventory) add(k), add(std::to_string(v));
  for (const auto& [k, v] : x.Metadata) add(k), add(v);
  add(when(x.Coverage.Window.Start)), add(when(x.Coverage.Window.End));
  add(when(x.Coverage.ObservedAt));
  return out;
}

// Puts success and failure into one form, so that an error on one side, or another message or
// line, shows as a plain difference.
std::string outcome(const base::Result<Extract>& r) { return r ? describe(*r) : "error: " + r.error(); }

// pad receiver rows first, which moves the middle across the rows that
// follow; then 40 events whose value cells hold quotes, a CR LF and line
// feeds, so that the middle often falls inside a quoted cell; special(i)
// adds rows before event i (and at 40, after the last).
// With oneLine, the events are a line each.
std::string extract(int pad, const std::function<void(ExtractBuilder&, int)>& special, bool oneLine = false) {
  ExtractBuilder b;
  // Row i carries 7 * i characters: a pad of 11 adds rows with 0 to 70 of them. The middle
  // therefore moves by uneven steps and not by whole rows of one length.
  for (int i = 0; i < pad; ++i) b.Receiver({{"value", std::string(static_cast<std::size_t>(i) * 7, 'x')}});
  for (int i = 0; i < 40; ++i) {
    special(b, i);
    b.Event({{"value", oneLine ? "said \"no\"" : "said \"no\"\r\nthen\n\nagain, twice"},
             {"object_name", "OBJ" + std::to_string(i)}});
  }
  special(b, 40);
  return b.Build();
}

struct Case {
  const char* name;
  std::function<std::string(int pad)> bytes;
  bool fails;
};

TEST(ParseSplit, GivesWhatOneReaderGives) {
  // where and add are captured by copy because the returned function outlives this call.
  auto at = [](int where, std::function<void(ExtractBuilder&)> add) {
    return [where, add](ExtractBuilder& b, int i) {
      if (i == where) add(b);
    };
  };
  auto nothing = [](ExtractBuilder&, int) {};
  const std::vector<Case> cases = {
      {"valid, quoted line feeds across the middle", [&](int pad) { return extract(pad, nothing); }, false},
      {"an error in each part, the earlier one reported",
       [&](int pad) {
         // Events 8 and 32 of 40 lie on either side of the middle, so each part meets an error of
         // its own; the one at 8 must win even if the later part is done first.
         return extract(pad, [](ExtractBuilder& b, int i) {
           if (i == 8) b.Event({{"entry_timestamp", "yesterday"}});
           if (i == 32) b.Event({{"entry_type", "XX"}});
         });
       },
       true},
      {"an error in the later part only",
       [&](int pad) { return extract(pad, at(33, [](ExtractBuilder& b) { b.Event({{"sequence_number", "x1"}}); })); },
       true},
      {"a duplicate reference across the parts",
       [&](int pad) { return extract(pad, at(34, [](ExtractBuilder& b) { b.Event({{"sequence_number", "3"}}); })); },
       true},
      {"a duplicate across the parts on a row that fails after its reference",
       [&](int pad) {
         // Two faults in one row: reference 3 is already used in the earlier part, and the job
         // name has no solidus. The later part by itself can see just the second, so the choice of
         // error depends on what the earlier part has read.
         return extract(pad, at(34, [](ExtractBuilder& b) {
           b.Event({{"sequence_number", "3"}, {"qualified_job_name", "no-solidus"}});
         }));
       },
       true},
      {"events of a line each, a duplicate after keyed rows and an empty line in the later part",
       [&](int pad) {
         return extract(
             pad,
             [](ExtractBuilder& b, int i) {
               // The system value row and the empty line put the line numbers out of step with the
               // events, so the line of the repeat cannot be had by counting events.
               if (i == 30) b.Sysval("QAUDCTL", "*AUDLVL").Raw("");
               if (i == 35) b.Event({{"sequence_number", "33"}});
             },
             true);
       },
       true},
      {"a duplicate within the later part",
       [&](int pad) {
         return extract(pad, [](ExtractBuilder& b, int i) {
           if (i == 30) b.Event({{"sequence_number", "900"}});
           if (i == 36) b.Event({{"sequence_number", "900"}});
         });
       },
       true},
      {"a duplicate reference before a later row that fails",
       [&](int pad) {
         // The later part meets a bogus row at event 36, yet the repeat of reference 2 at event 30
         // comes first in the file and must be the error given.
         return extract(pad, [](ExtractBuilder& b, int i) {
           if (i == 30) b.Event({{"sequence_number", "2"}});
           if (i == 36) b.Row({{"record_kind", "bogus"}});
         });
       },
       true},
      {"a duplicate reference before a bad inventory count",
       [&](int pad) {
         return extract(pad, [](ExtractBuilder& b, int i) {
           if (i == 30) b.Event({{"sequence_number", "2"}});
           if (i == 36) b.Inventory("ORDLIB", "many");
         });
       },
       true},
      {"metadata, system value and inventory repeated across the parts",
       [&](int pad) {
         return extract(pad, [](ExtractBuilder& b, int i) {
           // The second spelling differs in case and in value and still has to count as a repeat
           // of the first.
           if (i == 2) b.Sysval("QAUDLVL", "*CREATE").Inventory("ORDLIB", "3");
           if (i == 36) b.Sysval("qaudlvl", "*DELETE");
         });
       },
       true},
      {"a metadata key of the earlier part given again at the end",
       [&](int pad) { return extract(pad, at(3, [](ExtractBuilder& b) { b.Meta("release", "7.4"); })); }, true},
      {"keyed rows in both parts, none repeated",
       [&](int pad) {
         return extract(pad, [](ExtractBuilder& b, int i) {
           if (i == 2) b.Sysval("QAUDLVL", "*CREATE").Inventory("ORDLIB", "3").Objaudit("ordlib", "a", "*pgm", "*ALL");
           if (i == 37) b.Sysval("QAUDCTL", "*AUDLVL").Inventory("INVLIB", "4").Objaudit("invlib", "b", "*file", "*NONE");
           if (i == 38) b.Receiver({{"receiver_name", "AUDRCV0002"}});
         });
       },
       false},
      {"a bare quote inside a record of several lines in the later part",
       [&](int pad) {
         return extract(pad, at(35, [](ExtractBuilder& b) {
           // One cell opens a quote, runs over three lines and has a stray quote on the third. The
           // fault lies two lines below the start of its record, and both readers have to name the
           // same line for it.
           b.Raw("event,ZC,2025-03-03 10:00:00,777,A,,,,,,,L,N,*PGM,AUDLIB,AUDRCV0001,,,,\"one\ntwo\nth\"ree\",,");
         }));
       },
       true},
      {"a last row cut short",
       [&](int pad) {
         std::string bytes = extract(pad, nothing);
         return bytes + "event,ZC,2025-03-03 10:00:00";
       },
       true},
      {"a last row with its quote left open",
       [&](int pad) { return extract(pad, nothing) + "meta,,,,,,,,,,,,,,,,,,note,\"open\n"; }, true},
      {"an event count that does not match",
       [&](int pad) {
         ExtractBuilder b;
         // Between 20 and 31 events are built, so a stated count of 3 is wrong at each pad.
         for (int i = 0; i < pad + 20; ++i) b.Event();
         return b.SetMeta("event_count", "3").Build();
       },
       true},
      {"an event outside the window in the later part",
       [&](int pad) {
         return extract(pad, at(38, [](ExtractBuilder& b) { b.Event({{"entry_timestamp", "2025-03-05 10:00:00"}}); }));
       },
       true},
      {"a byte order mark and CR LF line ends",
       [&](int pad) {
         ExtractBuilder b;
         // The cells hold the same CR LF that ends the rows, so a line end alone does not show
         // where a row starts.
         for (int i = 0; i < pad + 20; ++i) b.Event({{"value", "a\r\nb"}});
         return "\xEF\xBB\xBF" + b.Build(',', "\r\n");
       },
       false},
      {"semicolons and an error late in a CR LF file",
       [&](int pad) {
         ExtractBuilder b;
         for (int i = 0; i < pad + 20; ++i) b.Event({{"value", "a;b"}});
         b.Event({{"object_type", ""}});
         return "\xEF\xBB\xBF" + b.Build(';', "\r\n");
       },
       true},
  };
  ParseOptions split;
  // With the size limit at zero even these small extracts are split; the call without options
  // gives the single reader to compare with.
  split.bytesToSplit = 0;
  for (const Case& c : cases) {
    for (int pad = 0; pad < 12; ++pad) {
      const std::string bytes = c.bytes(pad);
      const auto one = ParseExtract(bytes, paris());
      const auto two = ParseExtract(bytes, paris(), split);
      // Checked apart from the comparison below, which would also hold if both readers refused a
      // case meant to be valid.
      EXPECT_EQ(!one, c.fails) << c.name << ", pad " << pad << ": " << ErrorText(one);
      EXPECT_EQ(outcome(two), outcome(one)) << c.name << ", pad " << pad;
    }
  }
}

}  // namespace
}  // namespace tallowmere::audit
