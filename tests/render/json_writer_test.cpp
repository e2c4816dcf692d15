/*
 * Pins the exact text of the JSON writer: which bytes of a string are escaped and how, and how
 * nested and empty objects are laid out.
 */
#include "render/json_writer.h"

#include <gtest/gtest.h>

namespace tallowmere::render {
namespace {

// Markup characters and U+2028 and U+2029 are escaped although JSON does not require it, while
// 0x7F and valid UTF-8 pass unchanged. The explicit length 5 keeps the leading NUL in the input.
TEST(JsonString, Escapes) {
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {"", "\"\""},
      {"plain 7.5 text", "\"plain 7.5 text\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\0\x01\x0b\x1f\x7f", 5), "\"\\u0000\\u0001\\u000b\\u001f\x7f\""},
      {"<a href=\"x\">&</a>", "\"\\u003ca href=\\\"x\\\"\\u003e\\u0026\\u003c/a\\u003e\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9", "\"\\u2028|\\u2029\""},
      {"caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80 \xEF\xBF\xBD", "\"caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80 \xEF\xBF\xBD\""},
      // Each byte that is not valid UTF-8 becomes one \ufffd.
      {"a\xFFz", "\"a\\ufffdz\""},
      {"\xE2\x86", "\"\\ufffd\\ufffd\""},
      {"\xC0\xBC", "\"\\ufffd\\ufffd\""},
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.want) << c.in;
}

TEST(JsonObjectWriter, IndentedLayout) {
  JsonObjectWriter w;
  w.BeginObject("empty");
  w.EndObject();
  w.BeginObject("counts");
  w.Int("CO", 2);
  // The smallest 64-bit value is written as a subtraction because 9223372036854775808 does not fit
  // a long long literal.
  w.Int("ZC", -9223372036854775807LL - 1);
  w.EndObject();
  w.BeginObject("outer");
  w.BeginObject("inner");
  w.Bool("yes", true);
  w.EndObject();
  w.BeginObject("none");
  w.EndObject();
  w.EndObject();
  w.Bool("flag", false);
  w.String("k<", "v");
  EXPECT_EQ(w.Finish(),
            "{\n"
            "  \"empty\": {},\n"
            "  \"counts\": {\n"
            "    \"CO\": 2,\n"
            "    \"ZC\": -9223372036854775808\n"
            "  },\n"
            "  \"outer\": {\n"
            "    \"inner\": {\n"
            "      \"yes\": true\n"
            "    },\n"
            "    \"none\": {}\n"
            "  },\n"
            "  \"flag\": false,\n"
            "  \"k\\u003c\": \"v\"\n"
            "}\n");
}

}  // namespace
}  // namespace tallowmere::render
