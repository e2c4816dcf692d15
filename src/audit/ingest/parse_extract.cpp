#include "audit/ingest/parse_extract.h"

#include <fmt/format.h>

#include <algorithm>

#include "audit/ingest/columns.h"
#include "audit/ingest/csv_reader.h"
#include "audit/ingest/end_checks.h"
#include "audit/ingest/event_refs.h"
#include "audit/ingest/row_handlers.h"
#include "base/compact_string_pool.h"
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

base::Status dispatch(const Row& row, const cctz::time_zone& zone, EventRefSet& refs, base::CompactStringPool& pool,
                      Extract& extract) {
  const std::string_view kind = row.Cell(Col::RecordKind);
  if (kind == "event") return HandleEventRow(row, zone, refs, pool, extract);
  if (kind == "meta") return HandleMetaRow(row, extract);
  if (kind == "receiver") return HandleReceiverRow(row, zone, extract);
  if (kind == "objaudit") return HandleObjauditRow(row, pool, extract);
  if (kind == "sysval") return HandleSysvalRow(row, extract);
  return RowError(row, Col::RecordKind, "unknown record kind " + std::string(kind));
}

// Told in steps this large, so that the count costs nothing beside the rows.
constexpr std::size_t kProgressStep = std::size_t{1} << 20;

}  // namespace

base::Result<Extract> ParseExtract(std::string_view bytes, const Config& config, base::Progress* progress,
                                   const std::function<void(std::size_t)>& passed) {
  auto zone = base::LoadZone(config.SystemTimezone);
  if (!zone) return base::Fail("system_timezone: " + zone.error());

  // Counted in bytes of the whole input: the byte order mark, which the
  // reader never sees, counts as read from the start.
  const std::size_t whole = bytes.size();
  const std::size_t skipped = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  bytes.remove_prefix(skipped);
  if (progress != nullptr) progress->SetTotal(whole);
  const bool telling = progress != nullptr || passed;
  std::size_t told = 0;  // bytes told so far
  auto tell = [&](std::size_t read) {
    if (progress != nullptr) progress->Add(read - told);
    if (passed) passed(read);
    told = read;
  };

  CsvReader csv(bytes, chooseDelimiter(bytes));

  switch (csv.Next()) {
    case CsvReader::Step::End: return base::Fail("line 1: header: EOF");
    case CsvReader::Step::Fault: return base::Fail("line 1: header: " + csv.fault().Message());
    case CsvReader::Step::Record: break;
  }
  auto header = Header::Read(csv.cells());
  if (!header) return std::move(header).takeError();
  const std::size_t width = header->names.size();

  Extract extract;
  const std::size_t hint = eventRowHint(bytes);
  extract.Events.reserve(hint);
  EventRefSet refs(extract.Events);
  refs.Reserve(hint);
  base::CompactStringPool pool;

  for (;;) {
    // Between rows, where no cell points into the bytes read so far.
    if (telling && skipped + csv.consumed() - told >= kProgressStep) tell(skipped + csv.consumed());
    const CsvReader::Step step = csv.Next();
    if (step == CsvReader::Step::End) break;
    if (step == CsvReader::Step::Fault) {
      const CsvFault& f = csv.fault();
      return RowError(f.startLine, header->NameAt(f.field), f.Message());
    }
    const Row row{csv.cells(), *header, csv.recordLine()};
    if (row.cells.size() != width) {
      return RowError(row, Col::RecordKind,
                      fmt::format("expected {} cells, got {}; truncated export", width, row.cells.size()));
    }
    if (auto handled = dispatch(row, *zone, refs, pool, extract); !handled) return std::move(handled).takeError();
  }

  if (auto checked = CheckExtractEnd(*zone, extract); !checked) return std::move(checked).takeError();
  if (telling) tell(whole);
  return extract;
}

}  // namespace tallowmere::audit
