#include "support/evidence_checks.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <set>

#include "base/digest.h"
#include "base/instant.h"
#include "render/generate.h"
#include "render/memory_output.h"
#include "render/report_css.h"
#include "support/html_tokens.h"
#include "support/strict_json.h"
#include "support/utf8_text.h"

namespace tallowmere::fuzz {

namespace {

using audit::Report;

// ---- Placeholders ----

// Inert stand-ins for input texts: U+27E6, a serial number, U+27E7. The
// escaper leaves them as they are and the template never writes them, so in
// the page rendered with them every occurrence marks where an input text went.
// Serial numbers grow, so map keys made in the map's order keep that order.
class Placeholders {
 public:
  std::string make(std::string_view original) {
    if (original.empty()) return std::string();  // emptiness decides what the page shows
    char serial[16];
    std::snprintf(serial, sizeof serial, "%06zu", display_.size());
    display_.push_back(ReplaceInvalid(original, true));
    std::string out(kOpen);
    out.append(serial).append(kClose);
    return out;
  }

  // The text the real page must show where the placeholder page shows `text`;
  // false when the placeholders in it are not well formed.
  bool expand(std::string_view text, std::string& out) const {
    out.clear();
    while (!text.empty()) {
      const std::size_t at = text.find(kOpen);
      if (at == std::string_view::npos) {
        out.append(text);
        break;
      }
      out.append(text.substr(0, at));
      text.remove_prefix(at + kOpen.size());
      const std::size_t close = text.find(kClose);
      if (close != 6) return false;
      const std::size_t n = std::stoul(std::string(text.substr(0, 6)));
      if (n >= display_.size()) return false;
      text.remove_prefix(6 + kClose.size());
      out += display_[n];
    }
    return true;
  }

 private:
  static constexpr std::string_view kOpen = "\xE2\x9F\xA6";
  static constexpr std::string_view kClose = "\xE2\x9F\xA7";
  std::vector<std::string> display_;
};

void replaceObject(Placeholders& p, audit::Object& o) {
  o.Library = p.make(o.Library);
  o.Name = p.make(o.Name);
  o.Type = p.make(o.Type);
}

struct PlaceholderPage {
  Placeholders p;
  Report report;
  std::vector<audit::Commit> commits;
  std::deque<audit::AuditEvent> events;  // the report's changes point at them
  std::map<std::string, std::string> metadata;
  std::string version;
  std::string inputHash;
};

// Every input text of the report replaced; times, counts, finding kinds and
// severities (the template's own vocabulary) kept.
void buildPlaceholders(const EvidenceCase& c, PlaceholderPage& out) {
  Placeholders& p = out.p;
  out.commits = c.commits;
  for (audit::Commit& commit : out.commits) commit.Hash = p.make(commit.Hash);
  out.report = c.report;
  Report& r = out.report;
  audit::Coverage& cov = r.Coverage;
  for (audit::Receiver& rc : cov.Receivers) {
    rc.Library = p.make(rc.Library);
    rc.Name = p.make(rc.Name);
    rc.Status = p.make(rc.Status);
  }
  // The page marks the audit levels from cov.Levels, which stays as the
  // analysis left it.
  std::map<std::string, std::string> sysvals;
  for (const auto& [name, value] : c.report.Coverage.Sysvals) sysvals.emplace(p.make(name), p.make(value));
  if (sysvals.size() != cov.Sysvals.size()) std::abort();  // placeholder keys must stay distinct
  cov.Sysvals = std::move(sysvals);
  std::map<std::string, std::int64_t> inventory;
  for (const auto& [library, count] : c.report.Coverage.Inventory) inventory.emplace(p.make(library), count);
  cov.Inventory = std::move(inventory);
  for (std::string& m : cov.Missing) m = p.make(m);
  for (audit::Section& s : r.Sections) {
    s.Name = p.make(s.Name);
    for (audit::EventResult& er : s.Events) {
      er.Person = p.make(er.Person);
      if (er.Commit != nullptr) er.Commit = &out.commits[static_cast<std::size_t>(er.Commit - c.commits.data())];
      audit::AuditEvent& e = out.events.emplace_back(*er.Event);
      er.Event = &e;
      e.Type = p.make(e.Type);
      e.Sequence = p.make(e.Sequence);
      e.Profile = p.make(e.Profile);
      replaceObject(p, e.Object);
      replaceObject(p, e.PreviousObject);
      e.ReceiverLibrary = p.make(e.ReceiverLibrary);
      e.ReceiverName = p.make(e.ReceiverName);
    }
  }
  for (audit::CoverageDetail& d : r.CoverageDetails) {
    d.Detail = p.make(d.Detail);
    replaceObject(p, d.Object);
  }
  // A finding takes its texts from its change or coverage detail, now the
  // copy's.
  for (audit::Finding& f : r.Findings) {
    if (f.Change == nullptr) {
      const auto& from = c.report.CoverageDetails;
      const auto at = std::find_if(from.begin(), from.end(), [&](const auto& d) { return &d == f.Coverage; });
      f.Coverage = &r.CoverageDetails[static_cast<std::size_t>(at - from.begin())];
      continue;
    }
    for (std::size_t s = 0; s < r.Sections.size(); ++s) {
      const std::vector<audit::EventResult>& from = c.report.Sections[s].Events;
      if (from.empty() || std::less<>()(f.Change, from.data()) || !std::less<>()(f.Change, from.data() + from.size())) {
        continue;
      }
      f.Change = &r.Sections[s].Events[static_cast<std::size_t>(f.Change - from.data())];
      break;
    }
  }
  r.Verdict = p.make(r.Verdict);
  for (const auto& [key, value] : c.metadata) out.metadata.emplace(key, p.make(value));
  out.version = p.make(c.version);
  out.inputHash = p.make(base::digest(c.extractBytes));
}

// ---- Page ----

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// What a page that loads nothing and runs nothing never holds, whatever its
// template: checked on its own so that a change to the template cannot
// quietly make the comparison below accept it.
std::string inertMarkup(const std::vector<HtmlToken>& tokens) {
  static const std::set<std::string> kForbiddenTags = {
      "script", "iframe", "frame",    "object",   "embed", "img",   "image",         "link",    "base",
      "form",   "input",  "button",   "template", "noscript", "audio", "video", "source", "use",
      "foreignobject", "animate", "set", "textarea", "select", "xmp", "plaintext", "noembed"};
  static const std::set<std::string> kForbiddenAttributes = {"style", "src", "srcdoc", "srcset", "action",
                                                             "formaction", "http-equiv", "background", "ping"};
  int styles = 0;
  for (const HtmlToken& t : tokens) {
    if (t.kind == HtmlToken::RawText && t.text != render::reportCss()) return "style element is not the style sheet";
    if (t.kind != HtmlToken::StartTag && t.kind != HtmlToken::EndTag) continue;
    const std::string tag = lowerAscii(t.name);
    if (kForbiddenTags.count(tag) != 0) return "forbidden element <" + t.name + ">";
    if (t.kind == HtmlToken::StartTag && tag == "style" && ++styles > 1) return "second style element";
    for (const auto& [name, value] : t.attributes) {
      const std::string attr = lowerAscii(name);
      if (startsWithNoCase(attr, "on")) return "event handler attribute " + name;
      if (kForbiddenAttributes.count(attr) != 0) return "forbidden attribute " + name;
      if ((attr == "href" || attr == "xlink:href") && (value.empty() || value[0] != '#')) {
        return "link out of the page: " + value;
      }
      if (lowerAscii(value).find("javascript:") != std::string::npos) return "javascript: in attribute " + name;
    }
  }
  if (styles != 1) return "no style element";
  return std::string();
}

std::string describe(const HtmlToken& t) {
  switch (t.kind) {
    case HtmlToken::Doctype: return "doctype";
    case HtmlToken::StartTag: return "<" + t.name + ">";
    case HtmlToken::EndTag: return "</" + t.name + ">";
    case HtmlToken::Text: return "text \"" + t.text + "\"";
    case HtmlToken::RawText: return "style text";
  }
  return "";
}

}  // namespace

std::string CheckPage(const EvidenceCase& c, std::string_view page) {
  if (!IsValidUtf8(page)) return "report.html is not valid UTF-8";
  const HtmlParse real = TokenizePage(page);
  if (!real.error.empty()) return "report.html: " + real.error;
  if (std::string err = inertMarkup(real.tokens); !err.empty()) return "report.html: " + err;

  PlaceholderPage ph;
  buildPlaceholders(c, ph);
  render::MemoryOutput placeholder;
  if (auto made = render::Generate(ph.metadata, {ph.inputHash, ""}, ph.version, ph.report, "", placeholder); !made) {
    return "placeholder page did not render: " + made.error();
  }
  const HtmlParse model = TokenizePage(placeholder[render::Output::ReportHtml]);
  if (!model.error.empty()) return "placeholder page: " + model.error;

  std::string expected;
  for (std::size_t i = 0; i < std::max(real.tokens.size(), model.tokens.size()); ++i) {
    const std::string where = "report.html token " + std::to_string(i) + ": ";
    if (i >= real.tokens.size()) return where + "missing " + describe(model.tokens[i]);
    if (i >= model.tokens.size()) return where + "extra " + describe(real.tokens[i]);
    const HtmlToken& a = real.tokens[i];
    const HtmlToken& b = model.tokens[i];
    if (a.kind != b.kind || a.name != b.name || a.selfClosing != b.selfClosing ||
        a.attributes.size() != b.attributes.size()) {
      return where + describe(a) + " where the template has " + describe(b);
    }
    for (std::size_t k = 0; k < a.attributes.size(); ++k) {
      if (a.attributes[k].first != b.attributes[k].first) {
        return where + "attribute " + a.attributes[k].first + " where the template has " + b.attributes[k].first;
      }
      if (!ph.p.expand(b.attributes[k].second, expected)) return where + "bad placeholder in attribute";
      if (a.attributes[k].second != expected) {
        return where + "attribute " + a.attributes[k].first + " reads \"" + a.attributes[k].second +
               "\", expected \"" + expected + "\"";
      }
    }
    if (a.kind == HtmlToken::RawText) {
      if (a.text != b.text) return where + "style text differs";
    } else if (a.kind == HtmlToken::Text) {
      if (!ph.p.expand(b.text, expected)) return where + "bad placeholder in text";
      if (a.text != expected) return where + "text reads \"" + a.text + "\", expected \"" + expected + "\"";
    }
  }
  return std::string();
}

// ---- findings.csv ----

namespace {

struct CsvField {
  std::string text;
  bool quoted = false;
};

// Reads CSV as a spreadsheet does (RFC 4180: fields in double quotes may hold
// commas, quotes doubled, and line breaks), with the line feed that ends each
// record of this file. Anything a lenient reader would have to guess at, such
// as a quote inside an unquoted field or a carriage return outside quotes, is
// a fault.
bool readCsv(std::string_view s, std::vector<std::vector<CsvField>>& rows, std::string& error) {
  std::size_t i = 0;
  auto fail = [&](const std::string& what) {
    error = "findings.csv: " + what + " at byte " + std::to_string(i);
    return false;
  };
  if (s.empty() || s.back() != '\n') return fail("file does not end with a line feed");
  while (i < s.size()) {
    std::vector<CsvField>& row = rows.emplace_back();
    for (;;) {
      CsvField& f = row.emplace_back();
      if (i < s.size() && s[i] == '"') {
        f.quoted = true;
        ++i;
        for (;;) {
          if (i >= s.size()) return fail("unterminated quoted field");
          if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
              f.text += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          f.text += s[i++];
        }
        if (i >= s.size() || (s[i] != ',' && s[i] != '\n')) return fail("text after a closing quote");
      } else {
        while (i < s.size() && s[i] != ',' && s[i] != '\n') {
          if (s[i] == '"' || s[i] == '\r') return fail("quote or carriage return in an unquoted field");
          f.text += s[i++];
        }
      }
      if (s[i++] == '\n') break;
    }
  }
  return true;
}

// The white space that a cell may not begin with outside quotes.
bool csvSpace(char32_t cp) {
  return cp == '\t' || cp == '\n' || cp == 0x0B || cp == 0x0C || cp == '\r' || cp == ' ' || cp == 0x85 ||
         cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

bool needsQuotes(std::string_view text) {
  if (text.empty()) return false;
  if (text == "\\." || text.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  char32_t cp = 0;
  return ValidSequence(text, &cp) != 0 && csvSpace(cp);
}

std::string guard(std::string cell) {
  if (!cell.empty() && std::string_view("=+-@\t").find(cell[0]) != std::string_view::npos) cell.insert(0, "'");
  return cell;
}

}  // namespace

std::string CheckFindingsCsv(const Report& report, std::string_view csv) {
  std::vector<std::vector<CsvField>> rows;
  std::string error;
  if (!readCsv(csv, rows, error)) return error;
  if (rows.size() != report.Findings.size() + 1) {
    return "findings.csv: " + std::to_string(rows.size()) + " records for " + std::to_string(report.Findings.size()) +
           " findings";
  }
  std::vector<std::vector<std::string>> expected;
  expected.push_back({"kind", "severity", "event_ref", "timestamp", "object_library", "object_name", "object_type",
                      "profile", "person", "commit_ref", "detail"});
  for (const audit::Finding& f : report.Findings) {
    const base::Instant t = audit::findingTime(f);
    const audit::Object& o = audit::findingObject(f);
    std::vector<std::string> cells = {std::string(f.Kind),
                                      std::string(audit::severityText(f.Severity)),
                                      [&] {
                                        std::string ref;
                                        audit::appendFindingEventRef(ref, f);
                                        return ref;
                                      }(),
                                      t.IsZero() ? std::string() : base::FormatRfc3339(t, true),
                                      o.Library.str(),
                                      o.Name.str(),
                                      o.Type.str(),
                                      std::string(audit::findingProfile(f)),
                                      std::string(audit::findingPerson(f)),
                                      std::string(audit::findingCommitRef(f)),
                                      std::string(audit::findingDetail(f))};
    for (std::string& cell : cells) cell = guard(std::move(cell));
    expected.push_back(std::move(cells));
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].size() != expected[r].size()) {
      return "findings.csv record " + std::to_string(r) + " has " + std::to_string(rows[r].size()) + " fields";
    }
    for (std::size_t k = 0; k < rows[r].size(); ++k) {
      const CsvField& f = rows[r][k];
      const std::string where = "findings.csv record " + std::to_string(r) + " field " + std::to_string(k) + ": ";
      if (f.text != expected[r][k]) return where + "reads \"" + f.text + "\", expected \"" + expected[r][k] + "\"";
      if (f.quoted != needsQuotes(f.text)) return where + (f.quoted ? "quoted without need" : "needs quotes");
    }
  }
  return std::string();
}

// ---- JSON files ----

namespace {

std::string jsonShape(std::string_view name, std::string_view text, JsonParse& parsed) {
  if (text.size() < 3 || text.substr(0, 2) != "{\n" || text.substr(text.size() - 2) != "}\n") {
    return std::string(name) + ": not an object from \"{\" to \"}\" and one line feed";
  }
  // Escaped wherever they appear, so that the text is safe to embed.
  for (std::string_view raw : {"<", ">", "&", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    if (text.find(raw) != std::string_view::npos) return std::string(name) + ": unescaped " + std::string(raw);
  }
  parsed = ParseJson(text);
  if (!parsed.error.empty()) return std::string(name) + ": " + parsed.error;
  return std::string();
}

Json object(std::vector<std::pair<std::string, Json>> members) {
  Json j;
  j.kind = Json::Object;
  j.members = std::move(members);
  return j;
}

// A text as the JSON files carry it: each byte that is not valid UTF-8 reads
// back as U+FFFD.
std::string jsonText(std::string_view s) { return ReplaceInvalid(s, false); }

std::string compare(std::string_view name, const Json& got, const Json& want) {
  if (got == want) return std::string();
  return std::string(name) + " reads " + ToString(got) + ", expected " + ToString(want);
}

}  // namespace

std::string CheckSummary(const EvidenceCase& c, std::string_view json) {
  JsonParse parsed;
  if (std::string err = jsonShape("summary.json", json, parsed); !err.empty()) return err;
  std::map<std::string, std::int64_t> events, findings;
  for (const audit::Section& s : c.report.Sections) {
    for (const audit::EventResult& er : s.Events) ++events[er.Event->Type.str()];
  }
  for (const audit::Finding& f : c.report.Findings) ++findings[std::string(f.Kind)];
  auto counts = [](const std::map<std::string, std::int64_t>& m) {
    std::vector<std::pair<std::string, Json>> members;
    for (const auto& [k, n] : m) members.emplace_back(jsonText(k), JsonInt(n));
    return object(std::move(members));
  };
  const auto it = c.metadata.find("release");
  const bool known = it != c.metadata.end() && (it->second == "7.4" || it->second == "7.5" || it->second == "7.6");
  const Json want = object({
      {"events_per_kind", counts(events)},
      {"findings_per_kind", counts(findings)},
      {"coverage_complete", JsonBool(c.report.Coverage.Complete)},
      {"window_seconds", JsonInt((c.report.Coverage.Window.End - c.report.Coverage.Window.Start).seconds)},
      {"release", JsonText(known ? it->second : "unknown")},
  });
  return compare("summary.json", parsed.value, want);
}

std::string CheckManifest(const EvidenceCase& c, const Files& files) {
  JsonParse parsed;
  if (std::string err = jsonShape("manifest.json", files.at("manifest.json"), parsed); !err.empty()) return err;
  std::vector<std::pair<std::string, Json>> inputs = {{"extract.csv", JsonText(base::digest(c.extractBytes))}};
  if (!c.gitHead.empty()) inputs.emplace_back("git_head", JsonText(base::digest(c.gitHead)));
  inputs.emplace_back("tallowmere.yaml", JsonText(base::digest(c.configBytes)));
  std::vector<std::pair<std::string, Json>> outputs;
  for (const char* name : {"findings.csv", "report.html", "summary.json"}) {
    outputs.emplace_back(name, JsonText(base::digest(files.at(name))));
  }
  std::vector<std::pair<std::string, Json>> members = {{"version", JsonText(jsonText(c.version))}};
  if (!c.gitHead.empty()) members.emplace_back("git_head", JsonText(jsonText(c.gitHead)));
  members.emplace_back("inputs", object(std::move(inputs)));
  members.emplace_back("outputs", object(std::move(outputs)));
  return compare("manifest.json", parsed.value, object(std::move(members)));
}

std::string CheckEvidence(const EvidenceCase& c, const Files& files) {
  for (const char* name : {"report.html", "findings.csv", "summary.json", "manifest.json"}) {
    const auto it = files.find(name);
    if (it == files.end()) return std::string("missing ") + name;
    if (it->second.substr(0, 3) == "\xEF\xBB\xBF") return std::string(name) + " starts with a byte-order mark";
  }
  if (files.size() != 4) return "more than the four output files";
  if (std::string err = CheckPage(c, files.at("report.html")); !err.empty()) return err;
  if (std::string err = CheckFindingsCsv(c.report, files.at("findings.csv")); !err.empty()) return err;
  if (std::string err = CheckSummary(c, files.at("summary.json")); !err.empty()) return err;
  return CheckManifest(c, files);
}

}  // namespace tallowmere::fuzz
