#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The extract's CSV dialect: records end at LF, a CR before the LF and a CR
// at the very end of the input are dropped, empty lines are skipped but
// counted, quoted fields may hold doubled quotes, delimiters and line breaks
// (a CR LF inside becomes LF). Nothing is trimmed, no comment lines, any
// number of cells per record.
//
// Fault positions follow the widely used convention of Go's encoding/csv
// reader, because the messages are the ones that reader writes:
//   - a bare quote in an unquoted field: the line and column of that quote;
//   - a closing quote followed by anything but a quote, the delimiter or a
//     line end: the line and column of that closing quote (the quote is the
//     extraneous one, whatever follows it);
//   - a quoted field still open at the end of the input: the end of the
//     input, that is, the line of the last non-empty line read and the column
//     just past its last byte, a line feed counting as one byte (a CR LF is
//     counted as the LF alone, and a final CR is dropped first).
// Columns are 1-based and count bytes, not characters.
namespace tallowmere::audit {

inline constexpr std::string_view kCsvBareQuote = "bare \" in non-quoted-field";
inline constexpr std::string_view kCsvExtraneousQuote = "extraneous or missing \" in quoted-field";

struct CsvFault {
  std::int64_t startLine = 0;  // line on which the faulty record began
  std::int64_t line = 0;       // line of the fault
  std::int64_t column = 0;     // 1-based byte column of the fault
  std::size_t field = 0;       // number of cells completed before the fault
  std::string_view text;       // one of the two fault texts above

  // "parse error on line %d, column %d: %v", or with the record's start line
  // in front when the fault lies on a later line.
  std::string Message() const;
};

class CsvReader {
 public:
  enum class Step { Record, End, Fault };

  // input must outlive the reader; cells point into it where they can.
  CsvReader(std::string_view input, char delimiter);

  // Reads the next record. Its cells stay valid until the next call.
  Step Next();

  // From now on the input ends at offset end (at or past consumed()), as if
  // it had been that short from the start.
  void EndAt(std::size_t end) { input_ = input_.substr(0, end); }

  std::span<const std::string_view> cells() const { return cells_; }
  // Bytes of the input read so far: the records returned and what they
  // skipped.
  std::size_t consumed() const { return pos_; }
  // The physical line on which the last record read began.
  std::int64_t recordLine() const { return recordLine_; }
  // Physical lines read so far, an empty one or one inside a quoted field
  // included: the lines in front of a reader that starts where this one
  // ended.
  std::int64_t linesRead() const { return nextLine_ - 1; }
  // Set when Next returned Fault.
  const CsvFault& fault() const { return fault_; }

 private:
  struct Line {
    std::string_view content;  // without the line end
    bool newline = false;      // ended by LF (else by the end of the input)
    bool crDropped = false;    // a CR before the LF was dropped
    std::int64_t number = 0;
  };
  // A cell that lives in scratch_: its view is made only when the record is
  // complete, since scratch_ may still grow (and move) while later cells of
  // the record are unescaped.
  struct Span {
    std::size_t cell;
    std::size_t offset;
    std::size_t size;
  };

  bool readLine(Line& line);
  Step fail(std::string_view text, std::int64_t line, std::int64_t column);

  std::string_view input_;
  std::size_t pos_ = 0;
  std::int64_t nextLine_ = 1;
  char delimiter_;
  std::int64_t recordLine_ = 0;
  CsvFault fault_;
  std::vector<Span> spans_;
  std::vector<std::string_view> cells_;
  std::string scratch_;
};

}  // namespace tallowmere::audit
