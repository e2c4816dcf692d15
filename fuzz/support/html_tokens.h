#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A deliberately strict reader of the report page's markup: the page template
// writes every tag as <name attr="value" ...>, </name> or <name .../>, the
// style element holds raw text, and everything else is text in which "<" and
// "&" only ever open a tag or one of the entities the escaper writes. Any
// other shape is a fault, because an inserted value must never add one.
namespace tallowmere::fuzz {

struct HtmlToken {
  enum Kind { Doctype, StartTag, EndTag, Text, RawText } kind = Text;
  std::string name;  // tag name; empty for text
  std::vector<std::pair<std::string, std::string>> attributes;  // name, decoded value
  bool selfClosing = false;
  std::string text;  // decoded text, or the raw text of the style element
};

struct HtmlParse {
  std::vector<HtmlToken> tokens;
  std::string error;  // empty when the page was read
};

HtmlParse TokenizePage(std::string_view page);

// Decodes the entities of a text or attribute value; nullopt when an "&" does
// not begin a well-formed entity of the kinds the page uses.
std::optional<std::string> DecodeEntities(std::string_view raw);

}  // namespace tallowmere::fuzz
