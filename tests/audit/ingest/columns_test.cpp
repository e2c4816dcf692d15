#include "audit/ingest/columns.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tallowmere::audit {
namespace {

// Blanks are trimmed by hand and any other white space by its Unicode
// definition; the two must agree whatever the mix at either end.
TEST(RowCell, TrimsWhiteSpaceOfAnyKind) {
  Header header;
  header.names = {"record_kind"};
  header.position.fill(-1);
  header.position[static_cast<std::size_t>(Col::RecordKind)] = 0;
  struct Case {
    std::string_view cell, trimmed;
  };
  for (const Case& c : {
           Case{"", ""},
           Case{"A", "A"},
           Case{"DEPLOY    ", "DEPLOY"},
           Case{"   DEPLOY", "DEPLOY"},
           Case{"     ", ""},
           Case{" \t ", ""},
           Case{"A\t", "A"},
           Case{"A \xC2\xA0 ", "A"},
           Case{"\xE3\x80\x80 A B \xE2\x80\x83", "A B"},
           Case{" \xC2\xA0", ""},
           Case{" \xC3\xA9 ", "\xC3\xA9"},
           Case{" \xC3 ", "\xC3"},
       }) {
    const std::vector<std::string_view> cells = {c.cell};
    const Row row{cells, header, 2};
    EXPECT_EQ(row.Cell(Col::RecordKind), c.trimmed) << c.cell;
  }
}

}  // namespace
}  // namespace tallowmere::audit
