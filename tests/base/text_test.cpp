#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"

namespace tallowmere::base {
namespace {

TEST(IsSpace, ExactlyTheUnicodeWhiteSpace) {
  for (char32_t r : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029,
                     0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(IsSpace(r)) << std::hex << static_cast<unsigned>(r);
  }
  // Zero-width space, Mongolian vowel separator, word joiner and BOM are
  // format characters, not white space.
  for (char32_t r : {0x00, 0x08, 0x0E, 0x1C, 0x1F, 0x21, 0x7F, 0x84, 0x86, 0x180E, 0x1FFF, 0x200B, 0x2060, 0xFEFF,
                     0xFFFD, 0x61}) {
    EXPECT_FALSE(IsSpace(r)) << std::hex << static_cast<unsigned>(r);
  }
}

TEST(TrimSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  PRODLIB  ", "PRODLIB"},
      {"\xc2\x85\xc2\xa0x y\xe3\x80\x80\xe2\x80\x8a", "x y"},  // U+0085 U+00A0 ... U+3000 U+200A
      {"\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},  // U+200B stays
      {"\xff x \xff", "\xff x \xff"},                            // invalid bytes are not space
      {" x\xe3\x80", "x\xe3\x80"},                                // a cut U+3000 is not space
      {"\xa0x\xa0", "\xa0x\xa0"},                                  // a bare Latin-1 byte is not U+00A0
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpace(c.in), c.want) << c.in;
}

TEST(SplitFields, SplitsAtRunsOfWhiteSpace) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(SplitFields(""), Words{});
  EXPECT_EQ(SplitFields(" \t \xe3\x80\x80 "), Words{});
  EXPECT_EQ(SplitFields("  *CREATE  *DELETE\t*OBJMGT\n"), (Words{"*CREATE", "*DELETE", "*OBJMGT"}));
  EXPECT_EQ(SplitFields("a\xc2\xa0" "b\xc2\x85" "c"), (Words{"a", "b", "c"}));
  EXPECT_EQ(SplitFields("a\xe2\x80\x8b" "b"), (Words{"a\xe2\x80\x8b" "b"}));
  EXPECT_EQ(SplitFields("a\xff b"), (Words{"a\xff", "b"}));
}

TEST(CaseMapping, SimpleMappingKeepsInvalidBytes) {
  const struct {
    std::string in, upper, lower;
  } cases[] = {
      {"", "", ""},
      {"Prodlib_01 *pgm", "PRODLIB_01 *PGM", "prodlib_01 *pgm"},
      {"stra\xc3\x9f" "e", "STRA\xc3\x9f" "E", "stra\xc3\x9f" "e"},  // ß has no simple upper case
      {"\xe1\xba\x9e", "\xe1\xba\x9e", "\xc3\x9f"},                 // capital sharp s lowers to ß
      {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9"},  // é / É
      {"\xc3\x89" "COLE", "\xc3\x89" "COLE", "\xc3\xa9" "cole"},
      {"\xce\xa3\xcf\x83\xcf\x82", "\xce\xa3\xce\xa3\xce\xa3", "\xcf\x83\xcf\x83\xcf\x82"},  // Σσς
      {"a\xff" "b\xc3", "A\xff" "B\xc3", "a\xff" "b\xc3"},
      {"\xed\xa0\x80x", "\xed\xa0\x80X", "\xed\xa0\x80x"},  // a surrogate is kept byte for byte
      {"\xe6\x97\xa5", "\xe6\x97\xa5", "\xe6\x97\xa5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUpper(c.in), c.upper) << c.in;
    EXPECT_EQ(ToLower(c.in), c.lower) << c.in;
  }
}

}  // namespace
}  // namespace tallowmere::base
