#include "render/json_writer.h"

#include <cassert>

#include "base/utf8.h"

namespace tallowmere::render {

std::string JsonString(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  std::size_t i = 0;
  auto plain = [](unsigned char c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
  };
  while (i < s.size()) {
    // Copy a run of bytes that need no escape at once.
    std::size_t run = i;
    while (run < s.size() && plain(static_cast<unsigned char>(s[run]))) ++run;
    if (run > i) {
      out.append(s.substr(i, run - i));
      i = run;
      continue;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        case '&': out += "\\u0026"; break;
        default:
          out += "\\u00";
          out += kHex[b >> 4];
          out += kHex[b & 0x0F];
      }
      ++i;
      continue;
    }
    const base::DecodedRune r = base::DecodeRune(s.substr(i));
    if (!r.valid) {
      out += "\\ufffd";
    } else if (r.rune == 0x2028) {
      out += "\\u2028";
    } else if (r.rune == 0x2029) {
      out += "\\u2029";
    } else {
      out.append(s.substr(i, r.size));
    }
    i += r.size;
  }
  out += '"';
  return out;
}

JsonObjectWriter::JsonObjectWriter() : out_("{"), members_{0} {}

void JsonObjectWriter::member(std::string_view key) {
  if (members_.back() > 0) out_ += ',';
  ++members_.back();
  out_ += '\n';
  out_.append(2 * members_.size(), ' ');
  out_ += JsonString(key);
  out_ += ": ";
}

void JsonObjectWriter::String(std::string_view key, std::string_view value) {
  member(key);
  out_ += JsonString(value);
}

void JsonObjectWriter::Int(std::string_view key, std::int64_t value) {
  member(key);
  out_ += std::to_string(value);
}

void JsonObjectWriter::Bool(std::string_view key, bool value) {
  member(key);
  out_ += value ? "true" : "false";
}

void JsonObjectWriter::BeginObject(std::string_view key) {
  member(key);
  out_ += '{';
  members_.push_back(0);
}

void JsonObjectWriter::closeLevel() {
  const bool empty = members_.back() == 0;
  members_.pop_back();
  if (!empty) {
    out_ += '\n';
    out_.append(2 * members_.size(), ' ');
  }
  out_ += '}';
}

void JsonObjectWriter::EndObject() {
  assert(members_.size() > 1);
  closeLevel();
}

std::string JsonObjectWriter::Finish() {
  assert(members_.size() == 1);
  closeLevel();
  out_ += '\n';
  return std::move(out_);
}

}  // namespace tallowmere::render
