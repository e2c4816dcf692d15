#include "base/compact_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tallowmere::base {
namespace {

TEST(CompactString, KeepsEveryTextAcrossTheInlineBoundary) {
  // Embedded NULs and high bytes included: the text is bytes, not a C string.
  for (const std::string& text : {std::string(), std::string("A"), std::string("QSECOFR"), std::string("QSECOFR1"),
                                 std::string("\0\0", 2), std::string("ABC\0DEFG", 8), std::string("\xff\xfe"),
                                 std::string(1000, 'x')}) {
    const CompactString s(text);
    EXPECT_EQ(s.view(), text);
    EXPECT_EQ(s.size(), text.size());
    EXPECT_EQ(s.empty(), text.empty());
    EXPECT_EQ(s.shared(), text.size() > CompactString::kInlineCapacity);
  }
  EXPECT_EQ(sizeof(CompactString), 8u);
}

TEST(CompactString, CopiesShareTheBlockAndOutliveTheOriginal) {
  std::vector<CompactString> copies;
  {
    const CompactString original("QPADEV0001");
    for (int i = 0; i < 3; ++i) copies.push_back(original);
    EXPECT_EQ(copies[0].data(), original.data());
  }
  for (const CompactString& c : copies) EXPECT_EQ(c, "QPADEV0001");
}

TEST(CompactString, AssignmentReleasesTheOldTextAndSurvivesItself) {
  CompactString a("ORDERS0001");
  CompactString b("INVENTORY1");
  a = b;
  EXPECT_EQ(a, "INVENTORY1");
  EXPECT_EQ(a.data(), b.data());
  const CompactString& same = a;
  a = same;
  EXPECT_EQ(a, "INVENTORY1");
  a = std::move(b);
  EXPECT_EQ(a, "INVENTORY1");
  EXPECT_TRUE(b.empty());  // NOLINT: a moved-from text is empty, as callers may check
  a = "ZC";
  EXPECT_EQ(a, "ZC");
  EXPECT_FALSE(a.shared());
}

TEST(CompactString, ComparesByTextWhateverItsForm) {
  // Two blocks with the same text are equal; order is byte order.
  EXPECT_EQ(CompactString("SAMELONGNAME"), CompactString(std::string("SAMELONGNAME")));
  EXPECT_NE(CompactString("SAMELONGNAME"), CompactString("SAMELONGNAMF"));
  EXPECT_LT(CompactString("AB"), CompactString("ABC"));
  EXPECT_LT(CompactString("ABCDEFGH"), CompactString("ABCDEFGI"));
  EXPECT_GT(CompactString("\xc3\x89"), CompactString("Z"));
  EXPECT_EQ(std::hash<CompactString>{}(CompactString("ABCDEFGHIJ")),
            std::hash<std::string_view>{}(std::string_view("ABCDEFGHIJ")));
  EXPECT_EQ(fmt::format("[{:>5}]", CompactString("OM")), "[   OM]");
}

}  // namespace
}  // namespace tallowmere::base
