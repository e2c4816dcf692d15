// The report page, written line by line in the order the reader sees it.
// Every fixed text of the page lives in this file; inserted values go through
// one escaping routine, and only the built-in style sheet is inserted as is.
#include "render/page.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/deferred.h"
#include "render/html_escape.h"
#include "render/ordered_pieces.h"
#include "render/page_data.h"
#include "render/report_css.h"
#include "render/rows_ahead.h"
#include "render/shortest_double.h"
#include "render/stamp.h"

namespace tallowmere::render {

namespace {

// The page as it is written: calling it appends template text as written;
// v() appends a value, escaped. Written into an output file, it hands the
// file every piece that fills; written into a piece of its own (rows rendered
// on any thread), it keeps everything for its owner to hand on.
class Page {
 public:
  explicit Page(OutFile& file) : file_(&file) {}
  explicit Page(std::string& piece) : piece_(&piece) {}
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  Page& operator()(std::string_view fixed) {
    if (file_ != nullptr) {
      file_->Append(fixed);
    } else {
      piece_->append(fixed);
    }
    return *this;
  }
  Page& v(std::string_view value) {
    if (file_ != nullptr) {
      file_->AppendWith([&](std::string& out) { AppendEscaped(out, value); });
    } else {
      AppendEscaped(*piece_, value);
    }
    return *this;
  }
  Page& v(std::int64_t n) { return v(std::to_string(n)); }
  Page& v(std::size_t n) { return v(std::to_string(n)); }
  Page& v(double d) { return v(FormatShortest(d)); }
  // A time as AppendStamp gives it.
  Page& v(const base::Instant& t) {
    made_.clear();
    AppendStamp(made_, t);
    return v(made_);
  }
  Page& css(std::string_view sheet) { return (*this)(sheet); }
  void endLine() { (*this)("\n"); }

 private:
  OutFile* file_ = nullptr;       // null for a piece
  std::string* piece_ = nullptr;  // null for an output file
  std::string made_;              // a value's text before it is escaped, reused from value to value
};

struct View {
  const audit::Report& report;
  const std::map<std::string, std::string>& metadata;
  std::string_view version;
  std::string_view inputHash;
  const PageData& data;

  std::string_view meta(const std::string& key) const {
    const auto it = metadata.find(key);
    return it == metadata.end() ? std::string_view() : std::string_view(it->second);
  }
};

void objectText(Page& p, const audit::Object& o) { p.v(o.Library)("/").v(o.Name)(" ").v(o.Type); }

// The event's reference as eventRef gives it, escaped part by part: a slash
// never falls inside a character, so the escaping is the same as of the whole,
// and no text is built per row.
void eventRefText(Page& p, const audit::AuditEvent& e) {
  p.v(e.ReceiverLibrary)("/").v(e.ReceiverName)("/").v(e.Sequence);
}

// Lines 1 to 3: document, head with the style sheet, skip link and frame.
void documentStart(Page& p) {
  p("<!doctype html>").endLine();
  p(R"(<html lang="en"><head><meta charset="utf-8">)"
    R"(<meta name="viewport" content="width=device-width,initial-scale=1">)"
    "<title>tallowmere — production change audit</title><style>")
      .css(reportCss())("</style></head>")
      .endLine();
  p(R"(<body><a class="skip" href="#coverage">Skip to coverage</a><main class="frame"><article class="sheet">)")
      .endLine();
}

// Line 4.
void header(Page& p, const View& w) {
  const audit::Coverage& c = w.report.Coverage;
  p(R"(<header class="rep-head"><div><div class="brand">tallowmere</div><h1>Production change audit</h1>)"
    R"(<p>Local evidence. Coverage before conclusions.</p></div><dl class="meta">)")
      ("<dt>System</dt><dd>").v(w.meta("system_name"))("</dd>")
      ("<dt>Release</dt><dd>").v(w.meta("release"))(" · ").v(w.meta("ptf_level"))("</dd>")
      ("<dt>Window</dt><dd>").v(c.Window.Start)(" → ").v(c.Window.End)(" (exclusive)</dd>")
      ("<dt>Observed</dt><dd>").v(c.ObservedAt)("</dd>")
      ("<dt>Tool</dt><dd>").v(w.version)("</dd>")
      ("</dl></header>")
      .endLine();
}

// Line 5. The warning sign is the same in every state; the colours differ.
void verdict(Page& p, const View& w) {
  p(R"(<div class="verdict )").v(w.data.Status)(R"(" role="status">)")
      (R"(<span class="status-icon" aria-hidden="true"><svg viewBox="0 0 24 24">)")
      (R"(<path d="M12 3 2 21h20L12 3Z" fill="none" stroke="currentColor" stroke-width="2"/>)")
      (R"(<path d="M12 9v6m0 2v2" fill="none" stroke="currentColor" stroke-width="2"/></svg></span>)")
      ("<div><h2>").v(w.report.Verdict)("</h2>")
      ("<p>Receiver availability and current audit settings are checked below. Current settings do not establish "
       "historical continuity. Nothing here certifies compliance.</p></div></div>")
      .endLine();
}

// Line 6.
void stats(Page& p, const View& w) {
  p(R"(<ul class="stats" aria-label="Summary counts">)")
      (R"(<li class="stat"><strong>)").v(w.report.EventCount)("</strong><span>recorded production changes</span></li>")
      (R"(<li class="stat is-bad"><strong>)").v(w.data.High)("</strong><span>high findings</span></li>")
      (R"(<li class="stat is-warn"><strong>)").v(w.data.Medium)("</strong><span>medium findings</span></li>")
      (R"(<li class="stat cyan"><strong>)").v(w.report.Coverage.Gaps.size())("</strong><span>receiver gaps</span></li>")
      ("</ul>")
      .endLine();
}

// Lines 7 to 13: section 01, coverage.
void coverage(Page& p, const View& w) {
  const audit::Coverage& c = w.report.Coverage;
  const std::size_t receivers = c.Receivers.size();
  const std::size_t gaps = c.Gaps.size();

  p(R"(<section class="sec" id="coverage"><h2><span class="n">01</span> Coverage</h2>)")
      (R"(<p class="lede">Incomplete coverage means changes may be invisible. No changes are counted as compliant. )"
       "Audit-setting and inventory observations are snapshots at extraction time.</p>")
      .endLine();

  p(R"(<div class="cov"><div class="cov-grid"><div><h3>QAUDJRN receivers</h3>)")
      (R"(<svg class="timeline" viewBox="0 0 100 10" preserveAspectRatio="none" role="img" aria-label=")")
      .v(receivers)(" receivers; ").v(gaps)(R"( gaps. Exact intervals listed below.">)")
      (R"(<defs><pattern id="gap-hatch" width="3" height="3" patternUnits="userSpaceOnUse" )"
       R"~(patternTransform="rotate(45)"><rect width="3" height="3" fill="#fee2e2"/>)~"
       R"(<path d="M0 0v3" stroke="#991b1b" stroke-width="1"/></pattern></defs>)");
  for (const Segment& s : w.data.Segments) {
    p(R"(<rect class=")").v(s.Class)(R"(" x=")").v(s.X)(R"(" y="0" width=")").v(s.Width)(R"(" height="10"/>)");
  }
  p("</svg>").endLine();

  p("<p>").v(receivers)(" receivers · ").v(gaps)(R"( gaps</p><ul class="gap-list">)");
  for (const audit::Interval& g : c.Gaps) p("<li>Gap: ").v(g.Start)(" → ").v(g.End)("</li>");
  p("</ul></div>").endLine();

  p(R"(<div><h3>System audit values</h3><ul class="chips">)");
  for (const audit::AuditLevel& f : c.Levels) {
    if (f.Set) {
      p(R"(<li class="chip ">✓ )").v(f.Name)("</li>");
    } else {
      p(R"(<li class="chip miss">■ Missing: )").v(f.Name)("</li>");
    }
  }
  p("</ul>");
  for (const auto& [name, value] : c.Sysvals) p("<p><code>").v(name)(" = ").v(value)("</code></p>");
  p("</div>").endLine();

  p("<div><h3>Object auditing</h3><p>").v(c.Objects.size())(" inventory rows<br>")
      .v(c.UnauditedObjects.size())(" unaudited or unavailable objects</p>");
  for (const auto& [library, count] : c.Inventory) {
    p("<p><code>").v(library)("</code>: ").v(count)(" objects expected</p>");
  }
  p("</div></div>").endLine();

  if (!c.Missing.empty()) {
    p("<h3>Missing coverage evidence</h3><ul>");
    for (const std::string& m : c.Missing) p("<li>").v(m)("</li>");
    p("</ul>");
  }
  p.endLine();

  p("<h3>Receiver evidence</h3><ul>");
  for (const audit::Receiver& r : c.Receivers) {
    p(R"(<li class="mono">)").v(r.Library)("/").v(r.Name)(" · ").v(r.Status)(" · ").v(r.Attach)(" → ");
    if (r.Detach.IsZero()) {
      p("currently attached");
    } else {
      p.v(r.Detach);
    }
    p("</li>");
  }
  if (c.Receivers.empty()) p("<li>No receivers supplied.</li>");
  p("</ul></div></section>").endLine();
}

// Lines 1 to 13.
void beforeTables(Page& p, const View& w) {
  documentStart(p);
  header(p, w);
  verdict(p, w);
  stats(p, w);
  coverage(p, w);
}

// The rows of lines 14 and 15 (findings, then each application's changes)
// are numbered as one run, so that the page can be cut between any two of
// them. The markup around the rows belongs to the row it stands before; what
// stands after the last row belongs to the range that ends the page's rows.
struct Rows {
  std::size_t begin;
  std::size_t end;
  bool last;

  bool owns(std::size_t before) const { return (before >= begin && before < end) || (last && before == end); }
};

std::size_t rowCount(const audit::Report& r) {
  std::size_t rows = r.Findings.size();
  for (const audit::Section& s : r.Sections) rows += s.Events.size();
  return rows;
}

// Line 14, section 02 (findings), as far as it falls in rows.
void findings(Page& p, const View& w, const Rows& rows) {
  const audit::Report& r = w.report;
  const std::size_t count = r.Findings.size();
  if (rows.owns(0)) {
    p(R"(<section class="sec" id="findings"><h2><span class="n">02</span> Findings</h2>)");
    if (r.Findings.empty()) {
      p(R"(<div class="panel"><h3>No findings in the recorded evidence</h3><p>)");
      p(r.Coverage.Complete
            ? "No configured rule raised a finding. This is not an approval or compliance certificate."
            : "Coverage is incomplete. An empty finding set cannot establish that nothing happened.");
      p("</p><p>Expecting changes? Check <code>production_libraries</code> and the extraction window.</p></div>");
    } else {
      p(R"(<div class="tbl-wrap"><table class="stack-table"><caption>)").v(count)
          (" findings · severity, then time</caption><thead><tr>")
          (R"(<th scope="col">Severity</th><th scope="col">Finding</th><th scope="col">Object / profile</th>)")
          (R"(<th scope="col">Evidence</th></tr></thead><tbody>)");
    }
  }
  // The title of each kind, made once per piece: findings are of a handful of kinds.
  std::vector<std::pair<std::string_view, std::string>> titles;
  auto titleOf = [&titles](std::string_view kind) -> std::string_view {
    for (const auto& [k, title] : titles) {
      if (k == kind) return title;
    }
    return titles.emplace_back(kind, label(kind)).second;
  };
  for (std::size_t i = rows.begin; i < std::min(rows.end, count); ++i) {
    PrefetchFindingsAhead(r.Findings, i);
    const audit::Finding& f = r.Findings[i];
    const std::string_view severity = audit::severityText(f.Severity);
    // Markup that stands between two values is one text, appended at once.
    p(R"(<tr><td data-l="Severity"><span class="sev )").v(severity)
        (R"(">)" R"(<svg viewBox="0 0 10 10" aria-hidden="true" fill="currentColor"><path d=")")
        (f.Severity == audit::Severity::High ? "M5 0 10 10H0Z" : "m5 0 5 5-5 5-5-5Z")(R"("/></svg>)")
        .v(severity)
        ("</span></td>" R"(<td data-l="Finding"><span class="finding-title">)").v(titleOf(f.Kind))
        ("</span>" R"(<span class="finding-detail">)").v(audit::findingDetail(f))
        ("</span></td>" R"(<td data-l="Object" class="mono">)");
    objectText(p, audit::findingObject(f));
    p("<br>").v(audit::findingProfile(f))("<br>").v(audit::findingPerson(f))
        ("</td>" R"(<td data-l="Evidence" class="mono">)");
    if (const base::Instant t = audit::findingTime(f); !t.IsZero()) p.v(t)("<br>");
    if (f.Change != nullptr) eventRefText(p, *f.Change->Event);
    if (const std::string_view commit = audit::findingCommitRef(f); !commit.empty()) p("<br>Commit ").v(commit);
    p("</td></tr>");
  }
  if (rows.owns(count)) {
    if (!r.Findings.empty()) p("</tbody></table></div>");
    p("</section>").endLine();
  }
}

// Line 15 without its line end, as far as it falls in rows: one section 03
// per application; every one is numbered 03.
void applications(Page& p, const View& w, const Rows& rows) {
  std::size_t first = w.report.Findings.size();  // the number of the section's first row
  for (const audit::Section& s : w.report.Sections) {
    const std::size_t last = first + s.Events.size();
    if (rows.owns(first)) {
      p(R"(<section class="sec"><h2><span class="n">03</span> Production changes · )").v(s.Name)("</h2>");
      if (s.Events.empty()) {
        p(R"(<div class="panel">No recorded changes for this application. )"
          "Check coverage before interpreting an empty set.</div>");
      } else {
        p(R"(<div class="tbl-wrap"><table class="stack-table"><caption>)").v(s.Events.size())
            (" recorded changes · complete recorded set, not just findings</caption><thead><tr>")
            (R"(<th scope="col">Time / type</th><th scope="col">Object</th><th scope="col">Who</th>)")
            (R"(<th scope="col">Source / journal reference</th></tr></thead><tbody>)");
      }
    }
    for (std::size_t i = std::max(rows.begin, first); i < std::min(rows.end, last); ++i) {
      PrefetchChangesAhead(s.Events, i - first);
      const audit::EventResult& er = s.Events[i - first];
      const audit::AuditEvent& e = *er.Event;
      p(R"(<tr><td data-l="When" class="mono">)").v(e.Timestamp)("<br>").v(e.Type)
          ("</td>" R"(<td data-l="Object" class="mono">)");
      objectText(p, e.Object);
      if (!e.PreviousObject.Name.empty()) {
        p("<br>From ").v(e.PreviousObject.Library)("/").v(e.PreviousObject.Name);
      }
      p("</td>" R"(<td data-l="Who">)").v(er.Person)("<br><code>").v(e.Profile)
          ("</code></td>" R"(<td data-l="Evidence" class="mono">)");
      if (er.Commit != nullptr) {
        p.v(er.Commit->Hash)("<br>");
      } else {
        p("No source correlation<br>");
      }
      eventRefText(p, e);
      p("</td></tr>");
    }
    if (rows.owns(last)) {
      if (!s.Events.empty()) p("</tbody></table></div>");
      p("</section>");
    }
    first = last;
  }
}

// Lines 14 and 15 as far as they fall in rows.
void tables(Page& p, const View& w, const Rows& rows) {
  findings(p, w, rows);
  applications(p, w, rows);
}

// Where the rows are cut into pieces of about plan.pagePieceBytes of page
// each, by the plan's sizes of a row: the first row of each piece, then the
// row count. A row heavier than a piece is a piece of its own, and there is
// always one piece, which owns the markup after the last row.
std::vector<std::size_t> pieceBorders(const audit::Report& r, std::size_t total, const base::RunPlan& plan) {
  const std::size_t findings = r.Findings.size();
  const std::size_t findingBytes = findings * plan.pageFindingRowBytes;
  auto weightBefore = [&](std::size_t row) {
    return row <= findings ? row * plan.pageFindingRowBytes : findingBytes + (row - findings) * plan.pageChangeRowBytes;
  };
  auto rowAtWeight = [&](std::size_t weight) {
    return weight <= findingBytes ? weight / plan.pageFindingRowBytes
                                  : findings + (weight - findingBytes) / plan.pageChangeRowBytes;
  };
  std::vector<std::size_t> borders{0};
  for (std::size_t at = 0; at < total;) {
    at = std::min(total, std::max(at + 1, rowAtWeight(weightBefore(at) + plan.pagePieceBytes)));
    borders.push_back(at);
  }
  if (borders.size() == 1) borders.push_back(total);
  return borders;
}

// Lines 16 and 17.
void documentEnd(Page& p, const View& w) {
  p(R"(<footer class="foot"><p>Generated offline by tallowmere )").v(w.version)
      (". No network calls. Git correlation: ")
      (w.report.GitEnabled ? "local history only; commit timestamps are not approval evidence" : "not requested")
      (R"(.</p><p class="mono">Input SHA-256: )").v(w.inputHash)
      ("<br>See manifest.json for input/output hashes. The manifest is not a digital signature or tamper-proof "
       "ledger.</p></footer>")
      .endLine();
  p("</article></main></body></html>").endLine();
}

}  // namespace

void RenderPage(const audit::Report& report, const std::map<std::string, std::string>& metadata,
                std::string_view version, std::string_view inputHash, const ReportWindow& window, OutFile& to,
                const base::RunPlan& plan) {
  const PageData data = BuildPageData(report, window.Seconds());
  const View w{report, metadata, version, inputHash, data};
  Page p(to);
  const std::size_t total = rowCount(report);
  if (total < plan.rowsForASecondThread) {
    beforeTables(p, w);
    tables(p, w, Rows{0, total, true});
  } else {
    // The pieces read only the report and the page data, which nothing
    // changes until RenderPage returns; each is hashed and written on the
    // thread that hands it on.
    const std::vector<std::size_t> borders = pieceBorders(report, total, plan);
    const std::size_t count = borders.size() - 1;
    OrderedPieces pieces(
        count, plan.pagePiecesAhead, plan.pagePieceBytes + plan.pagePieceBytes / 8,
        [&](std::size_t i, std::string& into) {
          Page piece(into);
          tables(piece, w, Rows{borders[i], borders[i + 1], i + 1 == count});
        },
        [&](std::string_view text) { to.Append(text); });
    base::Deferred<bool> beside(true, [&](std::stop_token stop) {
      pieces.Work(std::move(stop));
      return true;
    });
    // The first pieces are rendered beside lines 1 to 13, and handed on
    // after them; without a second thread this one renders every piece.
    beforeTables(p, w);
    pieces.Release();
    pieces.Work();
    beside.Take();
  }
  p.endLine();
  documentEnd(p, w);
}

}  // namespace tallowmere::render
