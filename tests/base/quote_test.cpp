#include "base/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace tallowmere::base {
namespace {

TEST(Quote, EscapesWhatDoesNotPrint) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"PRODLIB", R"("PRODLIB")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir)", R"("C:\\dir")"},
      {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
      {"\a\b\f\v", R"("\a\b\f\v")"},
      {std::string("\x00\x01\x1b\x1f", 4), R"("\x00\x01\x1b\x1f")"},
      {"\x7f", R"("\x7f")"},
      {"\xc2\x85", R"("\u0085")"},             // C1 control
      {"a\xc2\xa0" "b", R"("a\u00a0b")"},      // no-break space
      {"\xe2\x80\x8b", R"("\u200b")"},         // zero-width space
      {"\xe3\x80\x80", R"("\u3000")"},         // ideographic space
      {"\xee\x80\x80", R"("\ue000")"},         // private use
      {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},  // non-character
      {"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", "\"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\""},
      {"\xff", R"("\xff")"},
      {"a\xc3", R"("a\xc3")"},
      {"\xc0\xaf", R"("\xc0\xaf")"},          // overlong '/'
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // surrogate
      {"\xf0\x9f\x98", R"("\xf0\x9f\x98")"},  // cut 4-byte form
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.want;
}

}  // namespace
}  // namespace tallowmere::base
