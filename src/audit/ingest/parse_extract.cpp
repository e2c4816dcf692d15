#include "audit/ingest/parse_extract.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "audit/ingest/columns.h"
#include "audit/ingest/csv_reader.h"
#include "audit/ingest/end_checks.h"
#include "audit/ingest/event_refs.h"
#include "audit/ingest/row_handlers.h"
#include "base/compact_string_pool.h"
#include "base/deferred.h"
#include "base/text.h"
#include "base/zone.h"

namespace tallowmere::audit {

namespace {

// Decided by the first line alone (up to and including its LF), quoted text
// included: more semicolons than commas means the semicolon; a tie, even
// zero to zero, means the comma.
char chooseDelimiter(std::string_view bytes) {
  const std::size_t lf = bytes.find('\n');
  const std::string_view first = lf == std::string_view::npos ? bytes : bytes.substr(0, lf + 1);
  const auto semicolons = std::count(first.begin(), first.end(), ';');
  const auto commas = std::count(first.begin(), first.end(), ',');
  return semicolons > commas ? ';' : ',';
}

// How many event rows the file seems to hold, so that the event list is
// allocated once: growing a list of a million events by doubling would hold
// the old and the new copy at the same time. Only a hint: lines that begin
// with the kind event, quoted or not; an odd spelling just means growth.
std::size_t eventRowHint(std::string_view bytes) {
  std::size_t rows = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::string_view rest = bytes.substr(pos);
    if (rest.starts_with("event") || rest.starts_with("\"event")) ++rows;
    const std::size_t lf = bytes.find('\n', pos);
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  return rows;
}

// The quotes of p[0, n), eight bytes at a time: an extract holds a quote
// every five bytes or so.
std::size_t quotesIn(const char* p, std::size_t n) {
  constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7fULL;
  constexpr std::uint64_t kQuotes = 0x0101010101010101ULL * static_cast<unsigned char>('"');
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    const std::uint64_t x = w ^ kQuotes;
    // One in each byte that is zero in x, and nothing in the others, summed
    // by the multiplication into the top byte (at most eight).
    const std::uint64_t zero = ~(((x & kLows) + kLows) | x | kLows) >> 7;
    count += static_cast<std::size_t>((zero * 0x0101010101010101ULL) >> 56);
  }
  for (; i < n; ++i) count += p[i] == '"' ? 1 : 0;
  return count;
}

// The offset just past the first line feed at or after mid that an even
// number of quotes since begin precede, or npos; begin is where a record
// starts. Between records a reader is outside quotes, and within a record
// every quote opens or closes a quoted cell or is one of a doubled pair, so
// such a line feed ends a record, unless the reader faults on a quote before
// it: then that fault is the first error of the file, which a reader of the
// bytes before the line feed reports just as well.
std::size_t recordEndAfter(std::string_view bytes, std::size_t begin, std::size_t mid) {
  bool quoted = quotesIn(bytes.data() + begin, mid - begin) % 2 != 0;
  for (std::size_t i = mid; i < bytes.size(); ++i) {
    if (bytes[i] == '"') quoted = !quoted;
    if (bytes[i] == '\n' && !quoted) return i + 1;
  }
  return std::string_view::npos;
}

// Meta and sysval rows: their duplicate checks look at every row of their
// kind before them.
bool keyedKind(std::string_view kind) { return kind == "meta" || kind == "sysval"; }

base::Status dispatch(const Row& row, const cctz::time_zone& zone, EventRefSet* refs, base::CompactStringPool& pool,
                      Extract& extract) {
  const std::string_view kind = row.Cell(Col::RecordKind);
  if (kind == "event") return HandleEventRow(row, zone, refs, pool, extract);
  if (kind == "meta") return HandleMetaRow(row, extract);
  if (kind == "receiver") return HandleReceiverRow(row, zone, extract);
  if (kind == "objaudit") return HandleObjauditRow(row, pool, extract);
  if (kind == "sysval") return HandleSysvalRow(row, extract);
  return RowError(row, Col::RecordKind, "unknown record kind " + std::string(kind));
}

base::Status handleRow(const Row& row, std::size_t width, const cctz::time_zone& zone, EventRefSet* refs,
                       base::CompactStringPool& pool, Extract& extract) {
  if (row.cells.size() != width) {
    return RowError(row, Col::RecordKind,
                    fmt::format("expected {} cells, got {}; truncated export", width, row.cells.size()));
  }
  return dispatch(row, zone, refs, pool, extract);
}

base::Error faultError(CsvFault f, const Header& header, std::int64_t linesBefore) {
  f.startLine += linesBefore;
  f.line += linesBefore;
  return RowError(f.startLine, header.NameAt(f.field), f.Message());
}

// Told in steps this large, so that the count costs nothing beside the rows.
constexpr std::size_t kProgressStep = std::size_t{1} << 20;

using Passed = std::function<void(std::size_t, std::size_t)>;

// Tells the progress and passed how far one reader of the bytes, which began
// at offset from, has come, as an offset into the whole input.
class Teller {
 public:
  // Told up to told so far.
  Teller(base::Progress* progress, const Passed* passed, std::size_t from, std::size_t told)
      : progress_(progress), passed_(passed != nullptr && *passed ? passed : nullptr), from_(from), told_(told) {}
  Teller(base::Progress* progress, const Passed* passed, std::size_t from) : Teller(progress, passed, from, from) {}

  bool Telling() const { return progress_ != nullptr || passed_ != nullptr; }
  std::size_t Told() const { return told_; }
  void Tell(std::size_t at) {
    if (progress_ != nullptr) progress_->Add(at - told_);
    if (passed_ != nullptr) (*passed_)(from_, at);
    told_ = at;
  }

 private:
  base::Progress* progress_;
  const Passed* passed_;
  std::size_t from_;
  std::size_t told_;
};

enum class Ended { AtEnd, OnFault, OnError, Stopped };

// Reads the rows of csv, whose input begins at offset from of the whole
// input, handing each to onRow, up to the end, a fault (csv.fault()), onRow's
// first error (into error) or a stop asked for. Between rows, where no cell
// points into the bytes read so far, a step at a time, it tells teller and
// calls onStep.
template <class OnRow, class OnStep>
Ended readRows(CsvReader& csv, std::size_t from, Teller& teller, const Header& header, base::Status& error,
               const std::stop_token& stop, OnRow&& onRow, OnStep&& onStep) {
  std::size_t mark = from;
  for (;;) {
    if (from + csv.consumed() - mark >= kProgressStep) {
      mark = from + csv.consumed();
      if (teller.Telling()) teller.Tell(mark);
      if (stop.stop_requested()) return Ended::Stopped;
      onStep();
    }
    const CsvReader::Step step = csv.Next();
    if (step == CsvReader::Step::End) return Ended::AtEnd;
    if (step == CsvReader::Step::Fault) return Ended::OnFault;
    const Row row{csv.cells(), header, csv.recordLine()};
    if (auto handled = onRow(row); !handled) {
      error = std::move(handled);
      return Ended::OnError;
    }
  }
}

// A row kept as text, to be handled where a single reader would handle it.
struct KeptRow {
  std::int64_t line = 0;
  std::vector<std::string> cells;

  static KeptRow Of(const Row& row) { return KeptRow{row.line, {row.cells.begin(), row.cells.end()}}; }
};

// What the later part of the rows gave, its lines counted from its own first
// line.
struct LaterPart {
  Extract extract;                       // its events, receivers and objects
  // The line of each of its events, kept only where it is not the line
  // after the event before: a million events on a line each keep none.
  std::vector<std::pair<std::size_t, std::int64_t>> eventLines;  // (event, line)
  std::int64_t lastEventLine = -1;

  std::vector<KeptRow> keyed;            // its meta and sysval rows, not handled
  std::optional<KeptRow> failed;         // the row a check failed on
  std::optional<CsvFault> fault;         // or the fault it stopped on
  base::Status error;                    // the failed row's error, as the part saw it
  std::size_t told = 0;                  // as its Teller
};

// The parse of the later part as it would go on from the end of the earlier
// one: the references of the later events are taken in file order between
// the kept rows, and the row it failed on is handled again, which gives the
// first error of the file with its line, if the later part holds one.
base::Status join(LaterPart& part, std::int64_t linesBefore, const Header& header, std::size_t width,
                  const cctz::time_zone& zone, EventRefSet& refs, base::CompactStringPool& pool, Extract& extract) {
  auto handleAgain = [&](const KeptRow& kept) {
    const std::vector<std::string_view> cells(kept.cells.begin(), kept.cells.end());
    return handleRow(Row{cells, header, kept.line + linesBefore}, width, zone, &refs, pool, extract);
  };
  // The events move in at once (the reservation being right, into memory
  // already set aside) and their references are then taken in turn.
  std::vector<AuditEvent>& events = part.extract.Events;
  const std::size_t before = extract.Events.size();
  extract.Events.insert(extract.Events.end(), std::make_move_iterator(events.begin()),
                        std::make_move_iterator(events.end()));
  std::vector<AuditEvent>().swap(events);
  std::size_t k = 0;
  std::size_t jump = 0;
  std::int64_t line = 0;
  for (std::size_t index = before; index < extract.Events.size(); ++index) {
    if (jump < part.eventLines.size() && part.eventLines[jump].first == index - before) {
      line = part.eventLines[jump++].second;
    } else {
      ++line;
    }
    for (; k < part.keyed.size() && part.keyed[k].line < line; ++k) {
      if (auto handled = handleAgain(part.keyed[k]); !handled) return handled;
    }
    const AuditEvent& event = extract.Events[index];
    const EventRefSet::Ref ref{event.ReceiverLibrary, event.ReceiverName, event.Sequence};
    if (auto taken = CheckEventRef(refs, ref, index, line + linesBefore); !taken) return taken;
  }
  for (; k < part.keyed.size(); ++k) {
    if (auto handled = handleAgain(part.keyed[k]); !handled) return handled;
  }
  // It fails again, since only its reference was left unchecked; should it
  // not, the part's own message stands.
  if (part.failed) {
    if (auto handled = handleAgain(*part.failed); !handled) return handled;
    return std::move(part.error);
  }
  if (part.fault) return faultError(*part.fault, header, linesBefore);

  Coverage& into = extract.Coverage;
  Coverage& from = part.extract.Coverage;
  into.Receivers.insert(into.Receivers.end(), std::make_move_iterator(from.Receivers.begin()),
                        std::make_move_iterator(from.Receivers.end()));
  into.Objects.insert(into.Objects.end(), std::make_move_iterator(from.Objects.begin()),
                      std::make_move_iterator(from.Objects.end()));
  return {};
}

}  // namespace

base::Result<Extract> ParseExtract(std::string_view bytes, const Config& config, const ParseOptions& options) {
  auto zone = base::LoadZone(config.SystemTimezone);
  if (!zone) return base::Fail("system_timezone: " + zone.error());

  // Counted in bytes of the whole input: the byte order mark, which the
  // reader never sees, counts as read from the start.
  const std::size_t whole = bytes.size();
  const std::size_t skipped = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  bytes.remove_prefix(skipped);
  if (options.progress != nullptr) options.progress->SetTotal(whole);
  Teller teller(options.progress, &options.passed, 0);

  const char delimiter = chooseDelimiter(bytes);
  CsvReader csv(bytes, delimiter);

  switch (csv.Next()) {
    case CsvReader::Step::End: return base::Fail("line 1: header: EOF");
    case CsvReader::Step::Fault: return base::Fail("line 1: header: " + csv.fault().Message());
    case CsvReader::Step::Record: break;
  }
  auto header = Header::Read(csv.cells());
  if (!header) return std::move(header).takeError();
  const std::size_t width = header->names.size();

  // The rows are split in two near the middle of the bytes; a file with no
  // line feed to split at is read by one thread.
  const std::size_t body = csv.consumed();
  const std::size_t split = whole >= options.bytesToSplit
                                ? recordEndAfter(bytes, body, body + (bytes.size() - body) / 2)
                                : std::string_view::npos;
  const bool twoParts = split < bytes.size();

  Extract extract;
  EventRefSet refs(extract.Events);
  base::CompactStringPool pool;
  auto onRow = [&](const Row& row) { return handleRow(row, width, *zone, &refs, pool, extract); };
  // The rows this thread reads: all of them, or the earlier part.
  auto readOwn = [&](auto onStep) -> base::Status {
    base::Status error;
    switch (readRows(csv, skipped, teller, *header, error, std::stop_token(), onRow, onStep)) {
      case Ended::OnFault: return faultError(csv.fault(), *header, 0);
      case Ended::OnError: return error;
      case Ended::AtEnd:
      case Ended::Stopped: break;
    }
    return {};
  };

  if (!twoParts) {
    const std::size_t hint = eventRowHint(bytes);
    extract.Events.reserve(hint);
    refs.Reserve(hint);
    if (auto read = readOwn([] {}); !read) return std::move(read).takeError();
  } else {
    // Each part counts its own event rows, the later one on its thread, and
    // the list is reserved for both once both counts are known (below).
    const std::string_view laterBytes = bytes.substr(split);
    constexpr std::size_t kNotCounted = SIZE_MAX;
    std::atomic<std::size_t> laterHint{kNotCounted};
    base::Deferred<LaterPart> later(
        true,
        [&](std::stop_token stop) {
          LaterPart part;
          const std::size_t hint = eventRowHint(laterBytes);
          laterHint.store(hint, std::memory_order_release);
          part.extract.Events.reserve(hint);
          base::CompactStringPool laterPool;  // the copies it lends outlive it
          Teller laterTeller(options.progress, &options.passed, skipped + split);
          CsvReader laterCsv(laterBytes, delimiter);
          base::Status laterError;
          const Ended ended = readRows(laterCsv, skipped + split, laterTeller, *header, laterError, stop,
                                       [&](const Row& row) -> base::Status {
                                         if (row.cells.size() == width && keyedKind(row.Cell(Col::RecordKind))) {
                                           part.keyed.push_back(KeptRow::Of(row));
                                           return {};
                                         }
                                         const std::size_t events = part.extract.Events.size();
                                         auto handled = handleRow(row, width, *zone, nullptr, laterPool, part.extract);
                                         if (!handled) {
                                           part.failed = KeptRow::Of(row);
                                         } else if (part.extract.Events.size() != events) {
                                           if (row.line != part.lastEventLine + 1) {
                                             part.eventLines.emplace_back(events, row.line);
                                           }
                                           part.lastEventLine = row.line;
                                         }
                                         return handled;
                                       },
                                       [] {});
          if (ended == Ended::OnFault) part.fault = laterCsv.fault();
          if (ended == Ended::OnError) part.error = std::move(laterError);
          part.told = laterTeller.Told();
          return part;
        },
        options.priority);

    // Until the later count is known the list grows as it must, which for
    // the step or so that the count takes leaves behind at most a few small
    // lists (a list reserved for this part alone would leave one as large as
    // its events).
    const std::size_t earlierHint = eventRowHint(bytes.substr(0, split));
    bool reservedForBoth = false;
    auto reserveForBoth = [&] {
      if (reservedForBoth) return;
      const std::size_t counted = laterHint.load(std::memory_order_acquire);
      if (counted == kNotCounted) return;
      extract.Events.reserve(earlierHint + counted);
      refs.Reserve(earlierHint + counted);
      reservedForBoth = true;
    };
    reserveForBoth();
    csv.EndAt(split);
    if (auto read = readOwn(reserveForBoth); !read) return std::move(read).takeError();
    if (teller.Telling()) teller.Tell(skipped + split);
    LaterPart part = later.Take();
    // Neither part reads the bytes again (what the join needs it copied), and
    // the join holds the later events twice for a moment.
    if (options.passed) options.passed(skipped + split, whole);
    if (auto joined = join(part, csv.linesRead(), *header, width, *zone, refs, pool, extract); !joined) {
      return std::move(joined).takeError();
    }
    teller = Teller(options.progress, &options.passed, skipped + split, part.told);
  }

  if (auto checked = CheckExtractEnd(*zone, extract); !checked) return std::move(checked).takeError();
  if (teller.Telling()) teller.Tell(whole);
  return extract;
}

}  // namespace tallowmere::audit
