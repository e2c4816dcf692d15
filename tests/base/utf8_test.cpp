#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tallowmere::base {
namespace {

struct RuneCase {
  std::string bytes;
  char32_t rune;
  std::size_t size;
  bool valid;
};

TEST(DecodeRune, StrictUtf8) {
  const RuneCase cases[] = {
      {"A", 'A', 1, true},
      {std::string("\0", 1), 0, 1, true},
      {"\xc2\x80", 0x80, 2, true},
      {"\xc3\xa9x", 0xE9, 2, true},
      {"\xdf\xbf", 0x7FF, 2, true},
      {"\xe0\xa0\x80", 0x800, 3, true},
      {"\xed\x9f\xbf", 0xD7FF, 3, true},
      {"\xee\x80\x80", 0xE000, 3, true},
      {"\xef\xbf\xbf", 0xFFFF, 3, true},
      {"\xf0\x90\x80\x80", 0x10000, 4, true},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, true},
      {"\x80", 0xFFFD, 1, false},              // lone continuation
      {"\xbf\xbf", 0xFFFD, 1, false},
      {"\xc0\x80", 0xFFFD, 1, false},          // overlong NUL
      {"\xc1\xbf", 0xFFFD, 1, false},          // overlong
      {"\xe0\x80\x80", 0xFFFD, 1, false},      // overlong
      {"\xe0\x9f\xbf", 0xFFFD, 1, false},      // overlong U+07FF
      {"\xed\xa0\x80", 0xFFFD, 1, false},      // surrogate
      {"\xed\xbf\xbf", 0xFFFD, 1, false},      // surrogate
      {"\xf0\x8f\xbf\xbf", 0xFFFD, 1, false},  // overlong U+FFFF
      {"\xf4\x90\x80\x80", 0xFFFD, 1, false},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0xFFFD, 1, false},
      {"\xff", 0xFFFD, 1, false},
      {"\xc3", 0xFFFD, 1, false},              // cut short
      {"\xe2\x82", 0xFFFD, 1, false},
      {"\xf0\x9f\x98", 0xFFFD, 1, false},
      {"\xe2\x28\xa1", 0xFFFD, 1, false},      // bad continuation
      {"\xc3\xc3\xa9", 0xFFFD, 1, false},
  };
  for (const auto& c : cases) {
    const DecodedRune r = DecodeRune(c.bytes);
    EXPECT_EQ(r.rune, c.rune) << c.bytes;
    EXPECT_EQ(r.size, c.size) << c.bytes;
    EXPECT_EQ(r.valid, c.valid) << c.bytes;
  }
}

TEST(DecodeLastRune, StrictUtf8FromTheEnd) {
  const RuneCase cases[] = {
      {"a", 'a', 1, true},
      {"a\xc3\xa9", 0xE9, 2, true},
      {"\xc3\xa9", 0xE9, 2, true},
      {"\xf0\x9f\x98\x80", 0x1F600, 4, true},
      {"x\xf0\x9f\x98\x80", 0x1F600, 4, true},
      {"a\xa9", 0xFFFD, 1, false},
      {"\xf0\x9f\x98\x80\x80", 0xFFFD, 1, false},  // one continuation too many
      {"\x80\x80\x80\x80\x80", 0xFFFD, 1, false},
      {"a\xc3", 0xFFFD, 1, false},
      {"\xed\xa0\x80", 0xFFFD, 1, false},
      {"\xc0\xaf", 0xFFFD, 1, false},
  };
  for (const auto& c : cases) {
    const DecodedRune r = DecodeLastRune(c.bytes);
    EXPECT_EQ(r.rune, c.rune) << c.bytes;
    EXPECT_EQ(r.size, c.size) << c.bytes;
    EXPECT_EQ(r.valid, c.valid) << c.bytes;
  }
}

TEST(AppendRune, EncodesEveryLength) {
  std::string out;
  for (char32_t r : {0x41, 0xE9, 0x20AC, 0x1F600, 0x10FFFF}) AppendRune(out, r);
  EXPECT_EQ(out, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf");
}

// Each case is placed at several offsets so that both the eight-byte ASCII
// step and the byte-wise tail meet it.
TEST(Utf8Text, ValidityAndOneReplacementPerInvalidByte) {
  const std::string r = "\xef\xbf\xbd";  // U+FFFD
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"src/ordent.pgm", "src/ordent.pgm"},
      {"caf\xc3\xa9/\xf0\x9f\x98\x80", "caf\xc3\xa9/\xf0\x9f\x98\x80"},
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // a U+FFFD already there stays one
      {"bytes\xe9/", "bytes" + r + "/"},
      {"\xe9\xe8", r + r},
      {"\xe2\x82", r + r},                  // cut short: one per byte
      {"\xe2\x82/", r + r + "/"},
      {"\xf0\x9f\x98", r + r + r},
      {"\xc0\xaf", r + r},                  // overlong "/"
      {"\xed\xa0\x80", r + r + r},          // surrogate
      {"\x80x", r + "x"},                    // lone continuation
      {"\xc3\xc3\xa9", r + "\xc3\xa9"},
  };
  for (const auto& [in, want] : cases) {
    for (const std::string& pad : {std::string(), std::string(7, 'a'), std::string(13, 'a')}) {
      const std::string bytes = pad + in + pad;
      const std::string text = pad + want + pad;
      EXPECT_EQ(IsValidUtf8(bytes), in == want) << bytes;
      EXPECT_EQ(ReplaceInvalidUtf8(bytes), text) << bytes;
      EXPECT_TRUE(IsValidUtf8(text)) << bytes;
    }
  }
}

}  // namespace
}  // namespace tallowmere::base
