/*
 * Runs the CSV reader over small inputs and compares the records, the line each record starts on,
 * and the position and text of a fault. Most tests go through one helper, which calls Next until
 * it reports the end or a fault and copies each record out on the way. Good inputs and faulty ones
 * are kept in separate tables, so a case states its whole expected outcome. Lines and columns
 * count from 1, columns in bytes, while the field index counts from 0. One test drives the reader
 * directly, because copied cells could not show whether they still point into the input.
 */
#include "audit/ingest/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowmere::audit {
namespace {

struct ReadAll {
  std::vector<std::vector<std::string>> records;
  std::vector<std::int64_t> lines;
  bool faulted = false;
  CsvFault fault;
};

ReadAll readAll(std::string_view input, char delimiter = ',') {
  ReadAll r;
  CsvReader csv(input, delimiter);
  for (;;) {
    const auto step = csv.Next();
    if (step == CsvReader::Step::End) break;
    // A fault ends the reading, but the records before it stay in the result. `fault` says
    // something about the input only when `faulted` is set.
    if (step == CsvReader::Step::Fault) {
      r.faulted = true;
      r.fault = csv.fault();
      break;
    }
    // The cells are copied into strings because the reader is gone once this function returns, and
    // callers often pass a temporary as the input.
    r.records.emplace_back(csv.cells().begin(), csv.cells().end());
    r.lines.push_back(csv.recordLine());
  }
  return r;
}

using Records = std::vector<std::vector<std::string>>;

struct GoodCase {
  const char* name;
  std::string input;
  Records records;
  std::vector<std::int64_t> lines;
};

TEST(CsvReader, ReadsRecordsAndTheirLines) {
  const std::vector<GoodCase> cases = {
      {"plain", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"empty lines counted", "\n\r\na,b\n\nc\n", {{"a", "b"}, {"c"}}, {3, 5}},
      {"final cr dropped", "a,b\r", {{"a", "b"}}, {1}},
      {"final lone cr is no record", "a\n\r", {{"a"}}, {1}},
      {"cr inside a line is data", "a\rb,c\n", {{"a\rb", "c"}}, {1}},
      {"double cr keeps one", "a\r\r\n", {{"a\r"}}, {1}},
      {"blanks are a record", "  \nx", {{"  "}, {"x"}}, {1, 2}},
      {"nothing trimmed", " a , b ", {{" a ", " b "}}, {1}},
      {"quoted delimiter and quote", "\"x,y\",\"a\"\"b\"", {{"x,y", "a\"b"}}, {1}},
      {"quoted line breaks shift lines", "\"l1\r\nl2\n\nl4\",z\nnext\n", {{"l1\nl2\n\nl4", "z"}, {"next"}}, {1, 5}},
      {"empty cells", "a,\n,\n\"\"", {{"a", ""}, {"", ""}, {""}}, {1, 2, 3}},
      {"quoted cell at end of input", "\"a\"", {{"a"}}, {1}},
      {"quoted cell before final cr", "\"a\"\r", {{"a"}}, {1}},
      {"empty input", "", {}, {}},
      {"only empty lines", "\n\r\n\r", {}, {}},
  };
  for (const auto& c : cases) {
    const ReadAll r = readAll(c.input);
    EXPECT_FALSE(r.faulted) << c.name << ": " << r.fault.Message();
    EXPECT_EQ(r.records, c.records) << c.name;
    EXPECT_EQ(r.lines, c.lines) << c.name;
  }
}

TEST(CsvReader, SemicolonMakesTheCommaData) {
  EXPECT_EQ(readAll("a,b;\"c;d\";e\n", ';').records, (Records{{"a,b", "c;d", "e"}}));
  // A quote closed before a comma is closed before text, not a delimiter.
  EXPECT_EQ(readAll("\"c\",d", ';').fault.column, 3);
}

struct FaultCase {
  const char* name;
  std::string input;
  std::int64_t startLine, line, column;
  std::size_t field;
  std::string_view text;
};

// The closing quote is searched eight bytes at a time and, past the first
// bytes, by the C library: a quote must be found at any distance from the
// cell's start, the end of a word or the switch.
TEST(CsvReader, FindsQuotesAtAnyDistance) {
  for (std::size_t size = 0; size <= 80; ++size) {
    const std::string text(size, 'x');
    EXPECT_EQ(readAll("\"" + text + "\",z").records, (Records{{text, "z"}})) << size;
    for (std::size_t at = 0; at < size; at += 3) {
      std::string doubled = text;
      // Two quotes go into the input and one into the expected cell, at the same offset, so the
      // doubled pair must collapse in place and not end the cell.
      doubled.insert(at, "\"\"");
      std::string unescaped = text;
      unescaped.insert(at, "\"");
      EXPECT_EQ(readAll("\"" + doubled + "\"").records, (Records{{unescaped}})) << size << " " << at;
    }
    const ReadAll r = readAll("\"" + text + "\"q");
    ASSERT_TRUE(r.faulted) << size;
    // The opening quote is column 1 and the text fills columns 2 to size + 1, which puts the
    // closing quote at size + 2. For an empty cell that is column 2.
    EXPECT_EQ(r.fault.column, static_cast<std::int64_t>(size) + 2) << size;
  }
}

TEST(CsvReader, ReportsFaultPositions) {
  const std::vector<FaultCase> cases = {
      // A bare quote: the quote's own column.
      {"blank before quote", " \"a\"", 1, 1, 2, 0, kCsvBareQuote},
      {"quote inside second cell", "a,b\"c", 1, 1, 4, 1, kCsvBareQuote},
      {"multi-byte text counts bytes", "\xC3\xA9\"", 1, 1, 3, 0, kCsvBareQuote},
      {"bare quote on a later record", "a\nb,\"c\"d\"", 2, 2, 5, 1, kCsvExtraneousQuote},
      // A closing quote followed by other text: the closing quote's column.
      {"text after closing quote", "\"a\"b,c", 1, 1, 3, 0, kCsvExtraneousQuote},
      {"blank after closing quote", "x,\"a \"word\"", 1, 1, 6, 1, kCsvExtraneousQuote},
      {"after doubled quotes", "\"a\"\"b\"x", 1, 1, 6, 0, kCsvExtraneousQuote},
      {"empty quoted then text", "\"\"x", 1, 1, 2, 0, kCsvExtraneousQuote},
      // An open quoted cell at the end of the input: the end of the input.
      {"open at end", "\"abc", 1, 1, 5, 0, kCsvExtraneousQuote},
      {"open at end after lf", "\"abc\n", 1, 1, 6, 0, kCsvExtraneousQuote},
      {"open at end after crlf", "\"abc\r\n", 1, 1, 6, 0, kCsvExtraneousQuote},
      {"open at end after final cr", "\"abc\r", 1, 1, 5, 0, kCsvExtraneousQuote},
      {"open at end before lone cr", "\"abc\n\r", 1, 1, 6, 0, kCsvExtraneousQuote},
      {"open across lines", "a,b\n\"d\n\n,e", 2, 4, 3, 0, kCsvExtraneousQuote},
      // Faults after a quoted cell that spans lines.
      {"bare quote after multi-line cell", "\"a\nb\",c\"d\n", 1, 2, 5, 1, kCsvBareQuote},
      {"extraneous on a later line", "\"a\r\nb\"x", 1, 2, 2, 0, kCsvExtraneousQuote},
  };
  for (const auto& c : cases) {
    const ReadAll r = readAll(c.input);
    // Stops the test at the first input read without a fault, as there would be no position to
    // compare.
    ASSERT_TRUE(r.faulted) << c.name;
    EXPECT_EQ(r.fault.startLine, c.startLine) << c.name;
    EXPECT_EQ(r.fault.line, c.line) << c.name;
    EXPECT_EQ(r.fault.column, c.column) << c.name;
    EXPECT_EQ(r.fault.field, c.field) << c.name;
    EXPECT_EQ(r.fault.text, c.text) << c.name;
  }
}

TEST(CsvReader, FaultMessageNamesTheStartLineOnlyWhenItDiffers) {
  EXPECT_EQ(readAll("\"a\"b").fault.Message(),
            "parse error on line 1, column 3: extraneous or missing \" in quoted-field");
  EXPECT_EQ(readAll("a,b\n\"d\n\n,e").fault.Message(),
            "record on line 2; parse error on line 4, column 3: extraneous or missing \" in quoted-field");
  EXPECT_EQ(readAll("x\"").fault.Message(), "parse error on line 1, column 2: bare \" in non-quoted-field");
}

TEST(CsvReader, CellsPointIntoTheInputUnlessUnescaped) {
  // The input needs a name here: the cells may be views into it, and the pointer checks below
  // compare against its buffer.
  const std::string input = "plain,\"quoted\nacross\",\"dou\"\"bled\",\"cr\r\nlf\"";
  CsvReader csv(input, ',');
  ASSERT_EQ(csv.Next(), CsvReader::Step::Record);
  const auto cells = csv.cells();
  ASSERT_EQ(cells.size(), 4u);
  auto inInput = [&](std::string_view s) {
    return s.data() >= input.data() && s.data() + s.size() <= input.data() + input.size();
  };
  EXPECT_TRUE(inInput(cells[0]));
  // A quoted cell with a plain line feed reads exactly as the bytes between its quotes, so it
  // needs no copy. The last two cells differ from their source, by a doubled quote and by a CRLF
  // turned into LF, and must therefore live elsewhere.
  EXPECT_TRUE(inInput(cells[1]));
  EXPECT_EQ(cells[1], "quoted\nacross");
  EXPECT_FALSE(inInput(cells[2]));
  EXPECT_EQ(cells[2], "dou\"bled");
  EXPECT_FALSE(inInput(cells[3]));
  EXPECT_EQ(cells[3], "cr\nlf");
}

TEST(CsvReader, HugeOpenQuotedCellFailsInOnePass) {
  std::string input = "\"";
  input.append(std::size_t{50} << 20, 'x');
  const ReadAll r = readAll(input);
  ASSERT_TRUE(r.faulted);
  // The input is one quote and 52428800 bytes of text, so its end is reported at column 52428802.
  EXPECT_EQ(r.fault.column, static_cast<std::int64_t>(input.size()) + 1);
}

}  // namespace
}  // namespace tallowmere::audit
