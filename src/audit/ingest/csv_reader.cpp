#include "audit/ingest/csv_reader.h"

#include <fmt/format.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace tallowmere::audit {

std::string CsvFault::Message() const {
  if (startLine != line) {
    return fmt::format("record on line {}; parse error on line {}, column {}: {}", startLine, line, column, text);
  }
  return fmt::format("parse error on line {}, column {}: {}", line, column, text);
}

namespace {

// The length of the run before the first delimiter or quote, eight bytes at a
// time: unquoted cells make up nearly all of an extract.
std::size_t plainRun(const char* p, std::size_t n, char delim) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t d = kOnes * static_cast<unsigned char>(delim);
    const std::uint64_t q = kOnes * static_cast<unsigned char>('"');
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      const std::uint64_t x = w ^ d;
      const std::uint64_t y = w ^ q;
      // The lowest flagged byte is exactly the first zero byte of x or y.
      const std::uint64_t found = (((x - kOnes) & ~x) | ((y - kOnes) & ~y)) & kHighs;
      if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found) / 8);
    }
  }
  while (i < n && p[i] != delim && p[i] != '"') ++i;
  return i;
}

// The first quote of p[0, n), or null. Quoted cells are mostly short names,
// for which a call to memchr costs more than the search: the first bytes are
// searched here, eight at a time.
const char* findQuote(const char* p, std::size_t n) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    constexpr std::uint64_t q = kOnes * static_cast<unsigned char>('"');
    for (; i + 8 <= n && i < 64; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      const std::uint64_t x = w ^ q;
      const std::uint64_t found = (x - kOnes) & ~x & kHighs;
      if (found != 0) return p + i + std::countr_zero(found) / 8;
    }
    if (i + 8 <= n) return static_cast<const char*>(std::memchr(p + i, '"', n - i));
  }
  for (; i < n; ++i) {
    if (p[i] == '"') return p + i;
  }
  return nullptr;
}

}  // namespace

CsvReader::CsvReader(std::string_view input, char delimiter) : input_(input), delimiter_(delimiter) {}

bool CsvReader::readLine(Line& line) {
  if (pos_ >= input_.size()) return false;
  const char* begin = input_.data() + pos_;
  const std::size_t left = input_.size() - pos_;
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', left));
  std::size_t size = lf != nullptr ? static_cast<std::size_t>(lf - begin) : left;
  line.newline = lf != nullptr;
  pos_ += line.newline ? size + 1 : size;
  // One CR before the LF, or at the very end of the input, is not data.
  line.crDropped = size > 0 && begin[size - 1] == '\r';
  if (line.crDropped) --size;
  line.content = std::string_view(begin, size);
  line.number = nextLine_++;
  return true;
}

CsvReader::Step CsvReader::fail(std::string_view text, std::int64_t line, std::int64_t column) {
  fault_ = CsvFault{recordLine_, line, column, cells_.size(), text};
  return Step::Fault;
}

CsvReader::Step CsvReader::Next() {
  spans_.clear();
  cells_.clear();
  scratch_.clear();

  Line line;
  do {
    if (!readLine(line)) return Step::End;
  } while (line.content.empty());  // an empty line (or a lone CR) is no record
  recordLine_ = line.number;

  std::int64_t lineNo = line.number;
  std::int64_t column = 1;
  std::string_view rest = line.content;
  const char delim = delimiter_;

  for (;;) {
    if (rest.empty() || rest.front() != '"') {
      const std::size_t n = rest.size();
      const std::size_t i = plainRun(rest.data(), n, delim);
      if (i < n && rest[i] == '"') return fail(kCsvBareQuote, lineNo, column + static_cast<std::int64_t>(i));
      cells_.emplace_back(rest.data(), i);
      if (i == n) break;
      rest.remove_prefix(i + 1);
      column += static_cast<std::int64_t>(i + 1);
      continue;
    }

    // Quoted. The cell is a view of the input until a doubled quote or a
    // CR LF forces the unescaped text into scratch_; from then on the rest of
    // the cell is appended there as well.
    rest.remove_prefix(1);
    column += 1;
    const char* segment = rest.data();
    bool copied = false;
    std::size_t copyStart = 0;
    auto flush = [&](const char* end) {
      if (!copied) {
        copied = true;
        copyStart = scratch_.size();
      }
      scratch_.append(segment, static_cast<std::size_t>(end - segment));
    };
    auto finish = [&](const char* end) {
      if (copied) {
        flush(end);
        spans_.push_back(Span{cells_.size(), copyStart, scratch_.size() - copyStart});
        cells_.emplace_back();
      } else {
        cells_.emplace_back(segment, static_cast<std::size_t>(end - segment));
      }
    };

    bool recordDone = false;
    for (;;) {
      const char* quote = findQuote(rest.data(), rest.size());
      if (quote != nullptr) {
        const auto i = static_cast<std::size_t>(quote - rest.data());
        column += static_cast<std::int64_t>(i + 1);
        const std::string_view after = rest.substr(i + 1);
        if (!after.empty() && after.front() == '"') {
          flush(quote + 1);  // keeps one of the two quotes
          segment = after.data() + 1;
          rest = after.substr(1);
          column += 1;
          continue;
        }
        if (!after.empty() && after.front() == delim) {
          finish(quote);
          rest = after.substr(1);
          column += 1;
          break;
        }
        if (after.empty()) {
          finish(quote);
          recordDone = true;
          break;
        }
        return fail(kCsvExtraneousQuote, lineNo, column - 1);
      }
      if (rest.empty() && !line.newline) return fail(kCsvExtraneousQuote, lineNo, column);
      // The line break is part of the cell; a CR LF becomes LF.
      if (line.crDropped && line.newline) {
        flush(rest.data() + rest.size());
        segment = rest.data() + rest.size() + 1;
      }
      column += static_cast<std::int64_t>(rest.size() + (line.newline ? 1 : 0));
      if (!line.newline || !readLine(line)) return fail(kCsvExtraneousQuote, lineNo, column);
      if (!line.content.empty() || line.newline) {
        lineNo = line.number;
        column = 1;
      }
      rest = line.content;
    }
    if (recordDone) break;
  }

  for (const Span& s : spans_) cells_[s.cell] = std::string_view(scratch_).substr(s.offset, s.size);
  return Step::Record;
}

}  // namespace tallowmere::audit
