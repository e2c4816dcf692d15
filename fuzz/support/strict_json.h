#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small strict JSON reader (RFC 8259) for checking the evidence files: one
// value and nothing else, no duplicate keys, strings of valid UTF-8 with only
// the standard escapes, integers in 64 bits. Objects keep their member order
// so that a comparison also checks the order the files promise.
namespace tallowmere::fuzz {

struct Json {
  enum Kind { Null, Bool, Int, String, Object, Array } kind = Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::string string;
  std::vector<std::pair<std::string, Json>> members;
  std::vector<Json> items;

  friend bool operator==(const Json&, const Json&) = default;
};

struct JsonParse {
  Json value;
  std::string error;  // empty when the text is one valid JSON value
};

JsonParse ParseJson(std::string_view text);

Json JsonText(std::string s);
Json JsonInt(std::int64_t n);
Json JsonBool(bool b);

// A readable form for failure messages.
std::string ToString(const Json& j);

}  // namespace tallowmere::fuzz
