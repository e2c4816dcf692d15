/*
 * Reads the report page into a flat list of tokens and stops at the first shape the strict grammar
 * does not allow. The tokenizer walks the page once with a single index, finds the bounds of each
 * tag, text run or attribute value on the raw bytes, and only then decodes entities, so an escaped
 * "<" can never open a tag. It does not check that tags nest or match; the token list leaves that
 * to its user. On failure the tokens read so far come back together with the error.
 */
#include "support/html_tokens.h"

#include "support/utf8_text.h"

namespace tallowmere::fuzz {

namespace {

bool nameChar(char c, bool attribute) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         (attribute && c == ':');
}

std::string readName(std::string_view page, std::size_t& i, bool attribute) {
  const std::size_t start = i;
  while (i < page.size() && nameChar(page[i], attribute)) ++i;
  return std::string(page.substr(start, i - start));
}

}  // namespace

std::optional<std::string> DecodeEntities(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] != '&') {
      out += raw[i++];
      continue;
    }
    const std::size_t semi = raw.find(';', i);
    // The longest code point in plain form, &#x10FFFF;, has its semicolon 9 bytes after the
    // ampersand, so a farther one than 10 means a stray ampersand.
    if (semi == std::string_view::npos || semi - i > 10) return std::nullopt;
    const std::string_view ent = raw.substr(i + 1, semi - i - 1);
    if (ent == "amp") {
      out += '&';
    } else if (ent == "lt") {
      out += '<';
    } else if (ent == "gt") {
      out += '>';
    } else if (ent == "quot") {
      out += '"';
    } else if (ent.size() >= 2 && ent[0] == '#') {
      const bool hex = ent[1] == 'x' || ent[1] == 'X';
      const std::string_view digits = ent.substr(hex ? 2 : 1);
      if (digits.empty()) return std::nullopt;
      char32_t cp = 0;
      for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
        // Testing after each digit keeps cp small enough that the next multiplication cannot
        // overflow 32 bits.
        if (cp > 0x10FFFF) return std::nullopt;
      }
      // NUL and surrogates are refused, since neither can stand for a character of the page.
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
      AppendCodePoint(out, cp);
    } else {
      return std::nullopt;
    }
    i = semi + 1;
  }
  return out;
}

HtmlParse TokenizePage(std::string_view page) {
  HtmlParse r;
  auto fail = [&](std::string what, std::size_t at) {
    r.error = what + " at byte " + std::to_string(at);
    return r;
  };
  constexpr std::string_view kDoctype = "<!doctype html>";
  if (page.substr(0, kDoctype.size()) != kDoctype) return fail("no doctype", 0);
  r.tokens.push_back({HtmlToken::Doctype, "", {}, false, ""});
  std::size_t i = kDoctype.size();
  while (i < page.size()) {
    if (page[i] != '<') {
      // A text run reaches to the next "<" or the end of the page, so two text tokens never follow
      // each other. A bare ">" is accepted as text.
      const std::size_t end = std::min(page.find('<', i), page.size());
      auto text = DecodeEntities(page.substr(i, end - i));
      if (!text) return fail("stray ampersand in text", i);
      r.tokens.push_back({HtmlToken::Text, "", {}, false, std::move(*text)});
      i = end;
      continue;
    }
    const std::size_t open = i++;
    if (i < page.size() && page[i] == '/') {
      ++i;
      HtmlToken t{HtmlToken::EndTag, readName(page, i, false), {}, false, ""};
      if (t.name.empty() || i >= page.size() || page[i] != '>') return fail("malformed end tag", open);
      ++i;
      r.tokens.push_back(std::move(t));
      continue;
    }
    HtmlToken t{HtmlToken::StartTag, readName(page, i, false), {}, false, ""};
    // Comments and a second doctype end here too, because "!" is not a name character.
    if (t.name.empty()) return fail("'<' that opens no tag", open);
    for (;;) {
      if (i >= page.size()) return fail("unterminated tag", open);
      if (page[i] == '>') {
        ++i;
        break;
      }
      if (page.substr(i, 2) == "/>") {
        t.selfClosing = true;
        i += 2;
        break;
      }
      // Exactly one space must precede each attribute, and none may precede the end of the tag:
      // "<br/>" passes, "<br />" fails as a malformed attribute.
      if (page[i] != ' ') return fail("unexpected byte in tag", i);
      ++i;
      std::string name = readName(page, i, true);
      if (name.empty() || page.substr(i, 2) != "=\"") return fail("malformed attribute", i);
      i += 2;
      // The first raw quote closes the value; a quote that belongs to the value has to be written
      // as an entity.
      const std::size_t close = page.find('"', i);
      if (close == std::string_view::npos) return fail("unterminated attribute value", i);
      auto value = DecodeEntities(page.substr(i, close - i));
      if (!value) return fail("stray ampersand in attribute value", i);
      // HTML parsers keep the first of two equal attributes, so a repeat would hide a value; names
      // are compared with case.
      for (const auto& [seen, _] : t.attributes) {
        if (seen == name) return fail("repeated attribute " + name, i);
      }
      t.attributes.emplace_back(std::move(name), std::move(*value));
      i = close + 1;
    }
    const bool style = t.name == "style" && !t.selfClosing;
    r.tokens.push_back(std::move(t));
    if (style) {
      const std::size_t end = page.find("</style>", i);
      if (end == std::string_view::npos) return fail("unterminated style element", i);
      r.tokens.push_back({HtmlToken::RawText, "", {}, false, std::string(page.substr(i, end - i))});
      // Leaves the index on the closing tag, so the main loop reads it as an ordinary end tag. An
      // empty style element still yields a raw text token.
      i = end;
    }
  }
  return r;
}

}  // namespace tallowmere::fuzz
