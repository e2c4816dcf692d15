// Whole runs on hostile inputs. Each ends either in a correct report or in one
// clean error line with status 2: never a crash, a hang or a partial output
// directory. Text from the inputs that reaches an output stays inert there:
// no markup on the page, no formula in findings.csv, well-formed JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "cli/run_fixture.h"
#include "render/html_escape.h"
#include "support/text_edit.h"

namespace tallowmere::testing {
namespace {

using audit::testing::Cells;

// Either a published report with exactly the four files or one error line and
// no target; returns whether the report was published.
bool expectReportOrCleanError(const ReportRun& run, const std::string& context) {
  if (run.result.status == 0) {
    EXPECT_EQ(run.result.err, "") << context;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : run.files) names.push_back(name);
    // Compares the names in order as well as in number, so an extra, absent or renamed file fails
    // here.
    EXPECT_EQ(names, kFourOutputs) << context;
    return true;
  }
  // Any status other than 0 lands here. The checks are non-fatal, so the caller still gets its
  // answer and can add its own expectation.
  ExpectOneErrorLine(run.result, context);
  EXPECT_FALSE(run.published) << context;
  return false;
}

std::string lower(std::string s) {
  // The cast to unsigned char keeps bytes from 0x80 up, such as UTF-8 sequences, out of the
  // negative range, for which tolower is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The element names that open or close a tag on the page.
std::set<std::string> tagNames(const std::string& page) {
  std::set<std::string> names;
  // The slash is skipped, so </TABLE> and <table> both give "table", and the exclamation mark is
  // kept, so <!DOCTYPE gives "!doctype". A bare < before any other character adds an empty name,
  // which makes stray markup visible in the set too.
  for (std::size_t p = page.find('<'); p != std::string::npos; p = page.find('<', p + 1)) {
    std::size_t q = p + 1;
    if (q < page.size() && page[q] == '/') ++q;
    std::size_t end = q;
    while (end < page.size() && (std::isalnum(static_cast<unsigned char>(page[end])) || page[end] == '!')) ++end;
    names.insert(lower(page.substr(q, end - q)));
  }
  return names;
}

// Rows of a comma-separated file as written by the report (RFC 4180).
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  // There is at least one row with one cell at any time, so rows.back().back() is valid from the
  // first byte on.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Fetched anew for each byte, because adding a cell or a row can move the storage it refers
    // to.
    std::string& cell = rows.back().back();
    if (quoted) {
      // The doubled quote has to be tested before the closing one. For "x""y" the pair adds a
      // single quote and skips a byte, giving x"y; tested the other way round, the field would end
      // after x.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"' && cell.empty()) {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else {
      cell += c;
    }
  }
  EXPECT_FALSE(quoted) << "unterminated quoted field";
  // The last line feed opens one more row holding a single empty cell. Finding exactly that row
  // proves the final line end, and it is then dropped; empty text passes as well and gives no
  // rows.
  EXPECT_EQ(rows.back(), std::vector<std::string>(1)) << "no final line end";
  rows.pop_back();
  return rows;
}

// Every finding cell is safe from formula evaluation; returns all cells.
std::vector<std::string> expectGuardedCsv(const std::string& csv) {
  const std::vector<std::vector<std::string>> rows = parseCsv(csv);
  std::vector<std::string> cells;
  // Starts at 1 to leave out the header row. The 11 cells are the columns from kind to detail; a
  // separator leaking out of unquoted text would change that count.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].size(), 11U) << "row " << r;
    for (const std::string& cell : rows[r]) {
      if (!cell.empty()) {
        // Looks at the cell after unquoting, as a spreadsheet would, so a formula cannot hide
        // behind the opening quote.
        EXPECT_EQ(std::string("=+-@\t").find(cell[0]), std::string::npos) << cell;
      }
      cells.push_back(cell);
    }
  }
  return cells;
}

// A small JSON well-formedness check: valid UTF-8, strings closed and their
// escapes known, brackets balanced, and no raw markup characters anywhere.
void expectSoundJson(const std::string& json, const std::string& name) {
  EXPECT_TRUE(ValidUtf8(json)) << name;
  // The explicit length of 4 keeps the NUL in the search set; without it the string would end
  // before that byte.
  EXPECT_EQ(json.find_first_of(std::string("<>&\0", 4)), std::string::npos) << name;
  // Stack of brackets not yet closed. Each closing bracket must match the top, so [} fails
  // although the counts agree.
  std::vector<char> open;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(json[i]);
    if (inString) {
      // The ASSERT checks leave only this helper, not the calling test, which carries on with its
      // next file.
      ASSERT_GE(c, 0x20) << name << " control byte in string at " << i;
      if (c == '\\') {
        ASSERT_LT(i + 1, json.size()) << name;
        // Consumes the escaped character together with its backslash, so an escaped quote does not
        // end the string below.
        const char e = json[++i];
        ASSERT_NE(std::string("\"\\/bfnrtu").find(e), std::string::npos) << name << " escape at " << i;
        if (e == 'u') {
          // Here i stands on the u, and the digits take i + 1 to i + 4. In a text of 10 bytes the
          // u may therefore be at index 5 at the latest.
          ASSERT_LE(i + 4, json.size() - 1) << name;
          for (int k = 1; k <= 4; ++k) ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(json[i + k]))) << name;
          i += 4;
        }
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      open.push_back(static_cast<char>(c));
    } else if (c == '}' || c == ']') {
      ASSERT_FALSE(open.empty()) << name;
      ASSERT_EQ(open.back(), c == '}' ? '{' : '[') << name;
      open.pop_back();
    } else {
      // Outside strings only whitespace, separators, number characters and the letters of true,
      // false and null may occur. This judges single bytes, not whether they form a valid word.
      ASSERT_NE(std::string(" \n:,-0123456789.eEtruefalsn+").find(static_cast<char>(c)), std::string::npos)
          << name << " stray byte at " << i;
    }
  }
  EXPECT_FALSE(inString) << name;
  EXPECT_TRUE(open.empty()) << name;
  EXPECT_EQ(json.front(), '{') << name;
  // Rules out anything after the closing brace except one line feed.
  EXPECT_EQ(json.substr(json.size() - 2), "}\n") << name;
}

// The outputs of a published report hold nothing the inputs could smuggle in.
void expectInertOutputs(const ReportRun& run, const std::set<std::string>& benignTags) {
  // Needs a published run: at() throws when the file is absent, so callers assert status 0 first.
  const std::string& page = run.files.at("report.html");
  EXPECT_TRUE(ValidUtf8(page));
  EXPECT_EQ(page.find('\0'), std::string::npos);
  // Equality works in both directions: a payload that becomes an element adds a name, and one that
  // swallows part of the page removes one.
  EXPECT_EQ(tagNames(page), benignTags);
  const std::string lowered = lower(page);
  EXPECT_EQ(lowered.find("<script"), std::string::npos);
  EXPECT_EQ(lowered.find("<img"), std::string::npos);
  // No UTF-8 or markup check is made on the CSV, because findings keep input bytes as exported;
  // only its shape and the first character of each cell matter.
  expectGuardedCsv(run.files.at("findings.csv"));
  expectSoundJson(run.files.at("summary.json"), "summary.json");
  expectSoundJson(run.files.at("manifest.json"), "manifest.json");
}

std::set<std::string> benignTagNames() {
  TempDir dir;
  // The unmodified extract sets the baseline, so the expected tags follow the page template and
  // need no list kept by hand.
  const ReportRun run = RunReport(dir, ValidExtract().Build());
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  return tagNames(run.files.at("report.html"));
}

TEST(Hostile, CellOfOneHundredMegabytes) {
  // 100 << 20 is 104,857,600 bytes.
  const std::size_t size = 100U << 20;
  std::string quoted = "\"";
  quoted.reserve(size + 64);
  // Doubled quotes and a line break ahead of the bulk make the reader take its quoted path, with
  // unescaping, for the huge cell.
  quoted += "a,\"\"b\"\"\r\n";
  quoted.append(size, 'Q');
  quoted += "\"";
  std::string bare(size, 'B');
  // The list holds pointers so that building it does not copy two strings of 100 MB.
  for (const auto& [label, cell] : std::vector<std::pair<std::string, std::string*>>{
           {"quoted", &quoted}, {"unquoted", &bare}}) {
    // The program name of the first event is read and kept, never shown.
    std::string extract = ValidExtract().Build();
    const std::size_t at = extract.find(",QCMD,");
    ASSERT_NE(at, std::string::npos);
    // at is the comma before the name; + 1 steps over it and 4 is the length of QCMD, so both
    // separators survive.
    extract.replace(at + 1, 4, *cell);
    TempDir dir;
    ReportRun run = RunReport(dir, extract);
    // Stricter than the helper alone: a clean refusal is not enough here, the report must be
    // published. The message is cut to 300 bytes in case the error quotes the cell.
    EXPECT_TRUE(expectReportOrCleanError(run, label)) << label << ": " << run.result.err.substr(0, 300);
    // A page under 1 MiB cannot hold the cell. Indexing with [] gives an empty string when the
    // page is absent, so a failed run is reported above instead of throwing here.
    EXPECT_LT(run.files["report.html"].size(), 1U << 20) << label;
  }
}

TEST(Hostile, HeaderOfAMillionColumns) {
  const int extra = 1000000;
  std::string names;
  // The names x0 to x999999 are all distinct, so no duplicate column gets in the way of the width
  // being tested.
  for (int i = 0; i < extra; ++i) names += ",x" + std::to_string(i);
  const std::string commas(extra, ',');
  const std::string plain = ValidExtract().Build();

  // Every row carries the extra cells: the columns are accepted and unread.
  std::string wide;
  std::size_t lineNo = 0;
  // Works line by line and relies on each line ending in a line feed, with none inside a cell. The
  // header receives the names and every later row a million commas, which are a million empty
  // cells.
  for (std::size_t start = 0; start < plain.size();) {
    const std::size_t end = plain.find('\n', start);
    wide += plain.substr(start, end - start);
    wide += lineNo++ == 0 ? names : commas;
    wide += '\n';
    start = end + 1;
  }
  TempDir dir;
  const ReportRun run = RunReport(dir, wide);
  ASSERT_EQ(run.result.status, 0) << run.result.err.substr(0, 300);
  // Equal findings show that the extra columns change nothing. The first run's bytes are already
  // in memory when the second one starts.
  EXPECT_EQ(run.files.at("findings.csv"), RunReport(dir, plain).files.at("findings.csv"));

  // Only the header is wide: the first row is a truncated export.
  const std::string narrowRows = plain.substr(0, plain.find('\n')) + names + plain.substr(plain.find('\n'));
  TempDir dir2;
  const ReportRun truncated = RunReport(dir2, narrowRows);
  ExpectOneErrorLine(truncated.result);
  EXPECT_EQ(truncated.result.err, "error: " + (dir2.path() / "extract.csv").string() +
                                      " line 2: column record_kind: expected 1000022 cells, got 22; truncated export\n");
  EXPECT_FALSE(truncated.published);
}

TEST(Hostile, DeeplyNestedYaml) {
  const int depth = 100000;
  // Opening and closing brackets balance, so depth is the only thing wrong with the text.
  const std::string seqs = std::string(depth, '[') + std::string(depth, ']');
  std::string maps;
  for (int i = 0; i < depth; ++i) maps += "{a: ";
  maps += "x" + std::string(depth, '}');
  // The nesting is placed at the root, under known keys and under an unknown one, since it has to
  // be refused wherever it is met, even where the value would go unused.
  const std::vector<std::pair<std::string, std::string>> configs = {
      {"top-level sequences", seqs + "\n"},
      {"top-level mappings", maps + "\n"},
      {"library list", "system_timezone: UTC\nproduction_libraries: " + seqs + "\n"},
      {"person", "system_timezone: UTC\npeople:\n  - name: " + maps + "\n"},
      {"unknown key", "system_timezone: UTC\nnothing: " + seqs + "\n"},
  };
  for (const auto& [label, config] : configs) {
    TempDir dir;
    const ReportRun run = RunReport(dir, ValidExtract().Build(), config);
    ExpectOneErrorLine(run.result, label);
    // rfind with position 0 tests for a prefix. The file and the config stage are fixed, while the
    // parser's own wording after them is left open.
    EXPECT_EQ(run.result.err.rfind("error: " + (dir.path() / "tallowmere.yaml").string() + ": config: ", 0), 0U)
        << label << ": " << run.result.err.substr(0, 300);
    EXPECT_FALSE(run.published) << label;
  }
}

TEST(Hostile, YamlAliasExpansion) {
  // Nine levels of ten aliases each: a billion leaves if expanded.
  std::string laughs = "[&a [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]";
  // Each level lists the one before it ten times: b is [*a, *a, ...] with 100 leaves, c has 1,000,
  // and so on up to j, while the text grows by only one short list per level.
  for (char level = 'b'; level <= 'j'; ++level) {
    laughs += ", &" + std::string(1, level) + " [";
    // Subtracting from a char gives an int, so the cast is needed to append the letter of the
    // previous level.
    for (int k = 0; k < 10; ++k) laughs += std::string(k ? ", *" : "*") + static_cast<char>(level - 1);
    laughs += "]";
  }
  laughs += "]";
  const std::string head = "system_timezone: UTC\n";
  // The third case expands to almost nothing, yet must be refused as well: one application
  // repeated through its alias.
  const std::vector<std::pair<std::string, std::string>> configs = {
      {"libraries", head + "production_libraries: " + laughs + "\n"},
      {"roles", head +
                    "production_libraries: [ORDLIB]\napplications: [{name: A, libraries: [ORDLIB]}]\n"
                    "people:\n  - name: P\n    roles: " +
                    laughs + "\n"},
      {"anchored mapping", head + "production_libraries: [ORDLIB]\napplications: [&app {name: A, libraries: "
                                  "[ORDLIB]}, *app, *app]\n"},
  };
  for (const auto& [label, config] : configs) {
    TempDir dir;
    const ReportRun run = RunReport(dir, ValidExtract().Build(), config);
    ExpectOneErrorLine(run.result, label);
    EXPECT_EQ(run.result.err.rfind("error: " + (dir.path() / "tallowmere.yaml").string() + ": ", 0), 0U)
        << label << ": " << run.result.err.substr(0, 300);
    EXPECT_FALSE(run.published) << label;
  }

  // A single alias of a plain list either reads as the list or is refused
  // cleanly; it never crashes or loops.
  TempDir dir;
  // Here the alias stands for a list of two names, so expansion costs nothing and either ending is
  // acceptable; the helper's result is therefore not used.
  const std::string shared =
      "system_timezone: Europe/Paris\nproduction_libraries: &libs [ORDLIB, INVLIB]\n"
      "applications:\n  - name: All\n    libraries: *libs\n";
  expectReportOrCleanError(RunReport(dir, ValidExtract().Build(), shared), "alias of a list");
}

TEST(Hostile, NulBytes) {
  // Built by count, because a string made from the literal "\0" would be empty.
  const std::string nul(1, '\0');
  // The config is refused for a NUL in any of these places, even after its last line, whereas the
  // extract further down accepts them as data.
  const std::vector<std::pair<std::string, std::string>> configs = {
      {"in a plain scalar", ReplaceAll(kValidConfig, "Joe Developer", "Joe" + nul + "Developer")},
      {"in a quoted scalar", ReplaceAll(kValidConfig, "Joe Developer", "\"Joe" + nul + "Developer\"")},
      {"in a key", ReplaceAll(kValidConfig, "people:", "peo" + nul + "ple:")},
      {"at the end", kValidConfig + nul},
  };
  for (const auto& [label, config] : configs) {
    TempDir dir;
    const ReportRun run = RunReport(dir, ValidExtract().Build(), config);
    ExpectOneErrorLine(run.result, label);
    EXPECT_FALSE(run.published) << label;
  }

  const std::set<std::string> benign = benignTagNames();
  // Places the NUL at the start, in the middle and at the end of values, so that text cut at a NUL
  // or trimmed would show.
  const Cells cells = {{"user_name", "DEV" + nul + "JOE"},      {"program_name", "Q" + nul + "CMD"},
                       {"remote_address", nul + "10.0.0.1"},    {"object_name", "ORD" + nul + "ENT"},
                       {"qualified_job_name", "1/" + nul + "/J"}, {"receiver_name", "RCV" + nul}};
  audit::testing::ExtractBuilder b = ValidExtract(cells);
  b.Meta("note" + nul, "x" + nul + "y").Sysval("QAUDLVL" + nul, nul);
  TempDir dir;
  const ReportRun run = RunReport(dir, b.SetMeta("ptf_level", "SF" + nul + "99").SetMeta("release", "7.5" + nul).Build());
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  expectInertOutputs(run, benign);
  // The literal is split before 99 because a hex escape takes every hex digit that follows it. The
  // three bytes are U+FFFD, shown in place of the NUL.
  EXPECT_NE(run.files.at("report.html").find("SF\xEF\xBF\xBD" "99"), std::string::npos);
  // A release of 7.5 followed by a NUL is not read as 7.5 but reported as unknown.
  EXPECT_NE(run.files.at("summary.json").find("\"release\": \"unknown\""), std::string::npos);

  // An extract cut short inside a quoted cell that holds a NUL is refused.
  TempDir dir2;
  // Appended after the last complete row, so the open quote is the only reason for the refusal.
  const std::string cut = ValidExtract().Build() + "event,\"ZC" + nul;
  const ReportRun refused = RunReport(dir2, cut);
  ExpectOneErrorLine(refused.result);
  EXPECT_FALSE(refused.published);
}

// Invalid UTF-8 sequences: a stray continuation byte, a truncated sequence,
// an overlong form, a surrogate and a byte that never occurs.
const std::vector<std::string> kBadUtf8 = {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF"};

TEST(Hostile, InvalidUtf8InEveryFreeTextField) {
  const std::set<std::string> benign = benignTagNames();
  for (const std::string& bad : kBadUtf8) {
    const Cells cells = {{"user_name", "MAL" + bad},
                         {"qualified_job_name", "1" + bad + "/U" + bad + "/J" + bad},
                         {"job_user", bad},
                         {"program_library", bad},
                         {"program_name", "P" + bad},
                         {"remote_address", bad + "1"},
                         {"system_name", "S" + bad},
                         {"object_name", "ORD" + bad},
                         {"object_type", "*PGM" + bad},
                         {"receiver_library", "AUD" + bad},
                         {"receiver_name", "RCV" + bad}};
    audit::testing::ExtractBuilder b = ValidExtract(cells);
    b.Receiver({{"receiver_library", "L" + bad}, {"receiver_name", "N" + bad}, {"value", "ONLINE" + bad}})
        .Objaudit("ORDLIB", "ORD" + bad, "*PGM" + bad, "*CHANGE" + bad)
        .Sysval("QAUDLVL2" + bad, bad)
        .Inventory("INV" + bad, "1")
        .Meta("note" + bad, bad)
        .SetMeta("system_name", "SYS" + bad)
        .SetMeta("release", "7.5" + bad)
        .SetMeta("ptf_level", "SF" + bad);
    std::string extract = b.Build();
    // Adds a column whose name holds the bad bytes. The first line feed ends the header, and the
    // loop below must then give each row a matching cell, or the cell counts would differ.
    extract.insert(extract.find('\n'), ",extra" + bad);
    // Begins at the second line feed, the end of the first data row. Inserting a comma and the
    // bytes moves the line feed to p + bad.size() + 1, so the search resumes one further on: with
    // one bad byte at p = 100 it moves to 102 and the search restarts at 103.
    for (std::size_t p = extract.find('\n', extract.find('\n') + 1); p != std::string::npos;
         p = extract.find('\n', p + bad.size() + 2)) {
      extract.insert(p, "," + bad);
    }

    TempDir dir;
    const ReportRun run = RunReport(dir, extract);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    expectInertOutputs(run, benign);
    // The page shows each bad byte as the replacement character.
    EXPECT_NE(run.files.at("report.html").find("SYS\xEF\xBF\xBD"), std::string::npos);
    // The findings keep the values exactly as exported.
    EXPECT_NE(run.files.at("findings.csv").find("MAL" + bad), std::string::npos);
  }
}

TEST(Hostile, MarkupAndFormulasInEveryTextThatReachesAnOutput) {
  const std::set<std::string> benign = benignTagNames();
  // The first three try to break out of text, a double-quoted and a single-quoted attribute; the
  // rest begin with the characters that make a spreadsheet evaluate a cell.
  const std::vector<std::string> payloads = {
      "<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>", "'><svg onload=alert(1)>",
      "=HYPERLINK(\"http://x\",\"y\")", "+1", "-1", "@SUM(A1)", "\t=1"};
  for (const std::string& pay : payloads) {
    std::string config = kValidConfig;
    // Double quotes let a value begin with @ or a tab, which plain YAML text cannot do. Only
    // quotes and tabs need escaping, as no payload contains a backslash.
    auto yaml = [](const std::string& text) {
      return "\"" + ReplaceAll(ReplaceAll(text, "\"", "\\\""), "\t", "\\t") + "\"";
    };
    config = ReplaceAll(config, "Joe Developer", yaml(pay));
    config = ReplaceAll(config, "Order entry", yaml(pay));
    // Matches the key together with its value, so the word deployment elsewhere in the config
    // would stay as it is.
    config = ReplaceAll(config, "purpose: deployment", "purpose: " + yaml(pay));
    config = ReplaceAll(config, "[joe@example.com]", "[" + yaml(pay + "@example.com") + "]");
    // Names that must be valid system names keep theirs; the rest carry the
    // payload wherever the extract accepts free text.
    const Cells cells = {{"user_name", pay},          {"object_name", pay},     {"object_type", pay},
                         {"receiver_library", pay},   {"receiver_name", pay},   {"program_name", pay},
                         {"remote_address", pay},     {"system_name", pay}};
    audit::testing::ExtractBuilder b = ValidExtract(cells);
    b.Event({{"object_library", pay}, {"user_name", "DEVJOE"}})
        .Event({{"user_name", "DEVJOE"}})
        .Receiver({{"receiver_library", pay}, {"receiver_name", pay + "2"}, {"value", pay}})
        .Objaudit("ORDLIB", pay, pay, pay)
        .Sysval(pay, pay)
        .Inventory(pay, "1")
        .Meta(pay, pay)
        .SetMeta("system_name", pay)
        .SetMeta("release", pay)
        .SetMeta("ptf_level", pay);

    TempDir dir;
    const ReportRun run = RunReport(dir, b.Build(), config);
    ASSERT_EQ(run.result.status, 0) << pay << ": " << run.result.err;
    expectInertOutputs(run, benign);
    // The text did reach the outputs, only inert.
    const std::string& page = run.files.at("report.html");
    std::string escaped;
    // Builds the expected text with the renderer's own escaping, so the search proves that the
    // payload was shown and not silently dropped.
    render::AppendEscaped(escaped, pay);
    EXPECT_NE(page.find(escaped), std::string::npos) << pay;
    const std::vector<std::string> cells2 = expectGuardedCsv(run.files.at("findings.csv"));
    // A formula payload must come back as a whole cell with an apostrophe in front: +1 becomes
    // '+1. The markup payloads start with other characters and get no such prefix.
    if (std::string("=+-@\t").find(pay[0]) != std::string::npos) {
      EXPECT_NE(std::find(cells2.begin(), cells2.end(), "'" + pay), cells2.end()) << pay;
    }
  }
}

// Messages quote input text as it stands; line breaks and terminal control
// sequences in that text must not split the error line or reach the console.
TEST(Hostile, ControlCharactersInErrorLines) {
  struct Case {
    std::string label, extract, config, message;
  };
  // Terminal sequences that set the window title and clear the screen, had they been printed raw.
  const std::string esc = "\x1b]0;owned\x07\x1b[2J";
  audit::testing::ExtractBuilder kind = ValidExtract();
  kind.Row({{"record_kind", "ev\nent"}});
  audit::testing::ExtractBuilder meta = ValidExtract();
  // The key is added twice because the duplicate error is what quotes it.
  meta.Meta("k" + esc, "1").Meta("k" + esc, "2");
  audit::testing::ExtractBuilder ref = ValidExtract();
  ref.Event({{"receiver_name", "R\r\nX"}, {"sequence_number", "9"}})
      .Event({{"receiver_name", "R\r\nX"}, {"sequence_number", "9"}});
  const std::vector<Case> cases = {
      {"record kind", kind.Build(), kValidConfig, " line 13: column record_kind: unknown record kind ev\\nent"},
      {"metadata key", meta.Build(), kValidConfig,
       " line 14: column key: duplicate metadata k\\x1b]0;owned\\x07\\x1b[2J"},
      {"event reference", ref.Build(), kValidConfig,
       " line 15: column sequence_number: duplicate event reference AUDLIB/R\\nX/9"},
      {"role", ValidExtract().Build(), ReplaceAll(kValidConfig, "[approver]", "[\"appr\\nover\\u009b1m\"]"),
       ": unknown role appr\\nover\\u009b1m"},
      {"email", ValidExtract().Build(), ReplaceAll(kValidConfig, "ann@example.com", "\"ann\\u0000\\e[5m\""),
       ": email invalid or duplicate: ann\\x00\\x1b[5m"},
  };
  for (const Case& k : cases) {
    TempDir dir;
    const ReportRun run = RunReport(dir, k.extract, k.config);
    ExpectOneErrorLine(run.result, k.label);
    // A message beginning with a colon belongs to the config, which is reported without a line;
    // the others continue the extract's path with " line".
    const std::string path = (dir.path() / (k.message[0] == ':' ? "tallowmere.yaml" : "extract.csv")).string();
    // Compares the whole of stderr, so a raw control byte or a second line anywhere in it fails.
    EXPECT_EQ(run.result.err, "error: " + path + k.message + "\n") << k.label;
    EXPECT_FALSE(run.published);
  }
}

}  // namespace
}  // namespace tallowmere::testing
