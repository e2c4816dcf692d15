#include "e2e/wide_rows.h"

#include <array>
#include <cstddef>
#include <cstdio>

#include "gen/random.h"

namespace tallowmere::bench::e2e {

namespace {

// Width of each column in an event row: > 0 a blank-padded CHAR cell, 0 a
// quoted text cell, -1 an unquoted cell (numbers, timestamps), -2 the
// remote address, -3 a NULL that stays empty. Generator column order.
constexpr std::array<int, 22> kWidths = {0,  2,  -1, -1, 10, 28, 10, 10, 10, -2, 8,
                                         10, 10, 10, 10, 10, -3, -3, -3, -3, 10, 10};

void quoted(std::string& out, std::string_view cell, std::size_t width) {
  out += '"';
  out.append(cell);
  if (cell.size() < width) out.append(width - cell.size(), ' ');
  out += '"';
}

void remoteAddress(std::string& out, std::string_view ipv4, Random& rng) {
  const std::uint64_t r = rng.next();
  out += '"';
  switch (r % 3) {
    case 0:
      out.append(ipv4);
      break;
    case 1:
      out += "::ffff:";
      out.append(ipv4);
      break;
    default: {
      char buf[48];
      std::snprintf(buf, sizeof buf, "2001:db8:%x:%x:%x:%x:%x:%x", static_cast<unsigned>((r >> 8) & 0xffff),
                    static_cast<unsigned>((r >> 24) & 0xffff), static_cast<unsigned>((r >> 40) & 0xffff),
                    static_cast<unsigned>(r & 0xff), static_cast<unsigned>((r >> 4) & 0xfff),
                    static_cast<unsigned>((r >> 20) & 0xfff));
      out += buf;
    }
  }
  out += '"';
}

void widenEvent(std::string_view line, Random& rng, std::string& out) {
  std::size_t column = 0;
  std::size_t start = 0;
  while (column < kWidths.size()) {
    std::size_t end = line.find(',', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view cell = line.substr(start, end - start);
    if (column > 0) out += ',';
    const int width = kWidths[column];
    if (width >= 0) {
      quoted(out, cell, static_cast<std::size_t>(width));
    } else if (width == -2) {
      remoteAddress(out, cell, rng);
    } else {
      out.append(cell);
    }
    ++column;
    if (end == line.size()) break;
    start = end + 1;
  }
  out += '\n';
}

}  // namespace

void WidenEventRows(std::string_view extract, std::uint64_t seed, std::string& out) {
  Random rng{seed};
  std::size_t pos = 0;
  while (pos < extract.size()) {
    std::size_t eol = extract.find('\n', pos);
    if (eol == std::string_view::npos) eol = extract.size();
    const std::string_view line = extract.substr(pos, eol - pos);
    if (line.substr(0, 6) == "event,") {
      widenEvent(line, rng, out);
    } else {
      out.append(line);
      out += '\n';
    }
    pos = eol + 1;
  }
}

}  // namespace tallowmere::bench::e2e
