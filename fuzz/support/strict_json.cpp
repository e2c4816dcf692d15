/*
 * Parses one JSON text into a tree by recursive descent, and builds and prints such trees for
 * comparison with expected values. The reader keeps one index into the text; each parsing method
 * starts at the first byte of its construct and, on success, leaves the index just past it. A
 * false return travels straight up through the callers, and the position of the first fault is
 * kept as the error. The value may be half filled after a failure, so the error has to be checked
 * before the value is used.
 */
#include "support/strict_json.h"

#include "support/utf8_text.h"

namespace tallowmere::fuzz {

namespace {

// Holds a view of the text, which must outlive the reader. An instance serves one document, since
// neither the index nor the error is reset.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool document(Json& out) {
    ws();
    if (!value(out, 0)) return false;
    ws();
    if (i_ != s_.size()) return fail("text after the value");
    return true;
  }

  std::string error;

 private:
  bool fail(const std::string& what) {
    // The first message wins.
    if (error.empty()) error = what + " at byte " + std::to_string(i_);
    return false;
  }
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool literal(std::string_view word) {
    // Only the word itself is compared; in "truex" the leftover "x" is caught by whichever caller
    // reads on.
    if (s_.substr(i_, word.size()) != word) return fail("bad literal");
    i_ += word.size();
    return true;
  }

  bool value(Json& out, int depth) {
    // Bounds the recursion so that deeply nested input cannot exhaust the stack. The outermost
    // value has depth 0, so 65 nested arrays pass if the innermost is empty, and anything inside
    // it fails.
    if (depth > 64) return fail("too deep");
    if (i_ >= s_.size()) return fail("missing value");
    const char c = s_[i_];
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      out.kind = Json::String;
      return string(out.string);
    }
    if (c == 't') return out.kind = Json::Bool, out.boolean = true, literal("true");
    if (c == 'f') return out.kind = Json::Bool, out.boolean = false, literal("false");
    if (c == 'n') return out.kind = Json::Null, literal("null");
    if (c == '-' || (c >= '0' && c <= '9')) return number(out);
    return fail("unexpected byte");
  }

  bool number(Json& out) {
    const bool negative = s_[i_] == '-';
    if (negative) ++i_;
    if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9') return fail("bad number");
    // A lone 0 is fine, and so is -0, which reads as the integer 0; 01 and -01 are refused.
    if (s_[i_] == '0' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9') {
      return fail("leading zero");
    }
    // Magnitudes up to 2^63 fit in an unsigned accumulator; the evidence
    // files hold integers only, so a fraction or exponent is a fault here.
    std::uint64_t v = 0;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
      const auto d = static_cast<std::uint64_t>(s_[i_] - '0');
      // Tests before multiplying, as the wrapped result would look valid. With v at
      // 1844674407370955161 a next digit 5 just reaches the 64-bit maximum, and a 6 is refused.
      if (v > (UINT64_MAX - d) / 10) return fail("integer overflow");
      v = v * 10 + d;
      ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E')) return fail("not an integer");
    // The negative range reaches one further than the positive: 9223372036854775808 is accepted
    // only with a minus sign.
    const std::uint64_t limit = negative ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 63) - 1;
    if (v > limit) return fail("integer overflow");
    out.kind = Json::Int;
    // Negating while still unsigned avoids signed overflow for the lowest value, whose magnitude
    // has no positive 64-bit signed form.
    out.integer = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
  }

  bool hex4(char32_t& v) {
    if (s_.size() - i_ < 4) return fail("short \\u escape");
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return fail("bad \\u escape");
      v = v * 16 + static_cast<char32_t>(d);
    }
    return true;
  }

  bool string(std::string& out) {
    ++i_;  // opening quote
    for (;;) {
      if (i_ >= s_.size()) return fail("unterminated string");
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return fail("raw control character in string");
      if (c != '\\') {
        // Copies a whole UTF-8 sequence at a time, so a quote or backslash is looked for only at
        // the start of a character.
        const std::size_t n = ValidSequence(s_.substr(i_));
        if (n == 0) return fail("invalid UTF-8 in string");
        out.append(s_.substr(i_, n));
        i_ += n;
        continue;
      }
      if (++i_ >= s_.size()) return fail("unterminated escape");
      const char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t v = 0;
          if (!hex4(v)) return false;
          // Surrogates are legal only as a high one followed at once by an escaped low one, since
          // alone they have no UTF-8 form.
          if (v >= 0xDC00 && v <= 0xDFFF) return fail("lone low surrogate");
          if (v >= 0xD800 && v <= 0xDBFF) {
            char32_t low = 0;
            if (s_.substr(i_, 2) != "\\u") return fail("lone high surrogate");
            i_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("bad surrogate pair");
            v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendCodePoint(out, v);
          break;
        }
        default:
          return fail("unknown escape");
      }
    }
  }

  bool object(Json& out, int depth) {
    out.kind = Json::Object;
    ++i_;
    ws();
    if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
    for (;;) {
      ws();
      if (i_ >= s_.size() || s_[i_] != '"') return fail("expected a key");
      std::string key;
      if (!string(key)) return false;
      for (const auto& [seen, _] : out.members) {
        if (seen == key) return fail("duplicate key");
      }
      ws();
      if (i_ >= s_.size() || s_[i_] != ':') return fail("expected ':'");
      ++i_;
      ws();
      Json v;
      if (!value(v, depth + 1)) return false;
      out.members.emplace_back(std::move(key), std::move(v));
      ws();
      if (i_ < s_.size() && s_[i_] == ',') {
        // After a comma the loop demands another key, which is why a trailing comma before the
        // brace fails.
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      return fail("expected ',' or '}'");
    }
  }

  bool array(Json& out, int depth) {
    out.kind = Json::Array;
    ++i_;
    ws();
    if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
    for (;;) {
      ws();
      Json v;
      // A trailing comma fails inside this call, because a closing bracket starts no value.
      if (!value(v, depth + 1)) return false;
      out.items.push_back(std::move(v));
      ws();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      return fail("expected ',' or ']'");
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

JsonParse ParseJson(std::string_view text) {
  JsonParse r;
  Reader reader(text);
  if (!reader.document(r.value)) r.error = reader.error;
  return r;
}

// This and the next two builders set only the kind and its own field. Equality compares all
// fields, so the others must keep their defaults to match a parsed value.
Json JsonText(std::string s) {
  Json j;
  j.kind = Json::String;
  j.string = std::move(s);
  return j;
}

Json JsonInt(std::int64_t n) {
  Json j;
  j.kind = Json::Int;
  j.integer = n;
  return j;
}

Json JsonBool(bool b) {
  Json j;
  j.kind = Json::Bool;
  j.boolean = b;
  return j;
}

// For people, not for parsing: strings are not escaped, and each element is followed by a comma,
// so the array [1,2] prints as [1,2,].
std::string ToString(const Json& j) {
  switch (j.kind) {
    case Json::Null: return "null";
    case Json::Bool: return j.boolean ? "true" : "false";
    case Json::Int: return std::to_string(j.integer);
    case Json::String: return "\"" + j.string + "\"";
    case Json::Array: {
      std::string s = "[";
      for (const Json& v : j.items) s += ToString(v) + ",";
      return s + "]";
    }
    case Json::Object: {
      std::string s = "{";
      for (const auto& [k, v] : j.members) s += "\"" + k + "\":" + ToString(v) + ",";
      return s + "}";
    }
  }
  return "";
}

}  // namespace tallowmere::fuzz
