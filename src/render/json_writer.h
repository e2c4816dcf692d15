#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::render {

// The string escapes of the evidence JSON files: \" \\ \n \r \t \b \f; other
// control characters as \u00xx; < > & and U+2028/U+2029 as \u escapes so the
// text is safe to embed anywhere; each byte that is not valid UTF-8 as \ufffd.
// The result includes the surrounding quotes.
std::string JsonString(std::string_view s);

// Writes one JSON object in the indented layout of the evidence files: two
// spaces per level, one member per line, "{}" for an object without members,
// and a single line feed after the closing brace. Members appear in the order
// they are added; callers that print maps add them in key order.
class JsonObjectWriter {
 public:
  JsonObjectWriter();

  void String(std::string_view key, std::string_view value);
  void Int(std::string_view key, std::int64_t value);
  void Bool(std::string_view key, bool value);
  void BeginObject(std::string_view key);
  void EndObject();

  // Closes the top-level object and returns the document; call once, after
  // every nested object is closed.
  std::string Finish();

 private:
  void member(std::string_view key);
  void closeLevel();

  std::string out_;
  std::vector<int> members_;  // members written so far, per open object
};

}  // namespace tallowmere::render
