/*
 * Turns libyaml's events into one document's flat event list and walks that list again with its
 * aliases expanded. ReadDocument pulls events one at a time and hands those inside the document to
 * a DocumentBuilder, which copies scalar text out before the event is freed and records which
 * indices each anchor spans. An alias is stored as such a span, and YamlCursor replays it later
 * through a stack of frames, so shared content is held once. AtEnd pulls from the same parser and
 * therefore has to come after ReadDocument.
 */
#include "audit/config/yaml_document.h"

#include <fmt/format.h>
#include <yaml.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "base/quote.h"

namespace tallowmere::audit::config {

// Initialisation can fail for want of memory. The ready flag keeps the destructor from deleting a
// parser that was never set up, and the stream's methods from using one.
struct YamlStream::Parser {
  yaml_parser_t raw{};
  bool ready = false;
  Parser() { ready = yaml_parser_initialize(&raw) != 0; }
  ~Parser() {
    if (ready) yaml_parser_delete(&raw);
  }
  // The raw parser owns heap buffers, so a copy would free the same ones twice.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
};

namespace {

// Owns one parsed event so that every return path frees it.
struct Event {
  yaml_event_t raw{};
  bool filled = false;
  ~Event() {
    if (filled) yaml_event_delete(&raw);
  }
};

// On failure the event stays unfilled and the reason is left in the parser, where syntaxError
// reads it.
bool parseEvent(yaml_parser_t& parser, Event& ev) {
  if (yaml_parser_parse(&parser, &ev.raw) == 0) return false;
  ev.filled = true;
  return true;
}

// libyaml counts lines from 0. Clamping before the cast and the + 1 keeps a huge count from
// overflowing int.
int lineOf(const yaml_mark_t& mark) {
  return static_cast<int>(std::min<std::size_t>(mark.line, std::numeric_limits<int>::max() - 1)) + 1;
}

std::string text(const yaml_char_t* s) { return s == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(s)); }

// The reader stage reports only a byte offset; the line is counted here.
int lineAtOffset(std::string_view bytes, std::size_t offset) {
  // With two line feeds among the bytes before the offset the result is 3; an offset past the end
  // counts the whole input.
  offset = std::min(offset, bytes.size());
  const auto newlines = std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
  return static_cast<int>(std::min<std::ptrdiff_t>(newlines, std::numeric_limits<int>::max() - 1)) + 1;
}

std::string syntaxError(const yaml_parser_t& p, std::string_view bytes) {
  const std::string problem = p.problem != nullptr ? p.problem : "cannot parse YAML";
  switch (p.error) {
    case YAML_MEMORY_ERROR:
      return "out of memory while reading YAML";
    case YAML_READER_ERROR:
      if (p.problem_value >= 0) {
        return fmt::format("line {}: {} (0x{:X})", lineAtOffset(bytes, p.problem_offset), problem, p.problem_value);
      }
      return fmt::format("line {}: {}", lineAtOffset(bytes, p.problem_offset), problem);
    default:
      if (p.context != nullptr) {
        return fmt::format("line {}: {} ({} at line {})", lineOf(p.problem_mark), problem, p.context,
                           lineOf(p.context_mark));
      }
      return fmt::format("line {}: {}", lineOf(p.problem_mark), problem);
  }
}

// Null as YAML 1.1 and 1.2 core schemas spell it, but only when plain and
// untagged: a quoted "null" or a !!str null is text.
bool isNull(const yaml_event_t& ev) {
  const auto& s = ev.data.scalar;
  const std::string tag = text(s.tag);
  // An explicit null tag decides alone, whatever the text or quoting. With any other tag the
  // scalar is text, even if it reads null.
  if (tag == YAML_NULL_TAG) return true;
  if (!tag.empty() || s.style != YAML_PLAIN_SCALAR_STYLE) return false;
  const std::string_view v(reinterpret_cast<const char*>(s.value), s.length);
  return v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL";
}

// The half-open span of event indices that an alias will name, and what one replay of it costs in
// events, nested replays included.
struct Anchor {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;  // 0 while the anchored node is still open
  std::int64_t expanded = 0;
};

// A collection not yet closed. Its begin tells its own anchor entry from one that an inner node
// made under the same name, and replayedBefore lets its end event work out how much was replayed
// inside it.
struct OpenNode {
  std::string anchor;  // empty when the node carries none
  std::uint32_t begin = 0;
  std::int64_t replayedBefore = 0;
};

// Builds one document's event list, resolving aliases as they come.
class DocumentBuilder {
 public:
  base::Status Add(const yaml_event_t& ev) {
    const int line = lineOf(ev.start_mark);
    // Indices are 32-bit. Stopping here keeps index + 1 from wrapping to 0, which would mark a
    // finished anchor as still open.
    if (doc_.events.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
      return base::Fail(fmt::format("line {}: document too large", line));
    }
    const auto index = static_cast<std::uint32_t>(doc_.events.size());
    YamlEvent out;
    out.line = line;
    switch (ev.type) {
      case YAML_SCALAR_EVENT: {
        const auto& s = ev.data.scalar;
        out.kind = isNull(ev) ? YamlEvent::Kind::Null : YamlEvent::Kind::Scalar;
        out.value.assign(reinterpret_cast<const char*>(s.value), s.length);
        doc_.events.push_back(std::move(out));
        // A scalar is complete at once, so the next event may already alias it. A reused name
        // replaces the older anchor, while aliases resolved earlier keep their span.
        if (s.anchor != nullptr) anchors_[text(s.anchor)] = Anchor{index, index + 1, 1};
        return {};
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        const bool seq = ev.type == YAML_SEQUENCE_START_EVENT;
        if (open_.size() >= kMaxNestingDepth) {
          return base::Fail(fmt::format("line {}: nesting deeper than {} levels", line, kMaxNestingDepth));
        }
        out.kind = seq ? YamlEvent::Kind::SequenceStart : YamlEvent::Kind::MappingStart;
        doc_.events.push_back(std::move(out));
        const yaml_char_t* anchor = seq ? ev.data.sequence_start.anchor : ev.data.mapping_start.anchor;
        OpenNode node{text(anchor), index, replayed_};
        // A node may not alias itself: its anchor is pending until it closes.
        if (!node.anchor.empty()) anchors_[node.anchor] = Anchor{index, 0, 0};
        open_.push_back(std::move(node));
        return {};
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        out.kind = ev.type == YAML_SEQUENCE_END_EVENT ? YamlEvent::Kind::SequenceEnd : YamlEvent::Kind::MappingEnd;
        doc_.events.push_back(std::move(out));
        if (open_.empty()) return {};  // libyaml balances its events; kept safe regardless
        const OpenNode node = std::move(open_.back());
        open_.pop_back();
        if (node.anchor.empty()) return {};
        // An inner node that reused the name is the later anchor and wins.
        auto it = anchors_.find(node.anchor);
        if (it != anchors_.end() && it->second.begin == node.begin && it->second.end == 0) {
          const std::uint32_t end = index + 1;
          it->second.end = end;
          // For &a [x, y] the span is 4 events and expanded is 4. For a later &b [*a, *a] it is 4
          // events of its own plus 4 + 4 replayed, so 12, and each alias to b then costs 12.
          it->second.expanded = static_cast<std::int64_t>(end - node.begin) + (replayed_ - node.replayedBefore);
        }
        return {};
      }
      case YAML_ALIAS_EVENT: {
        const std::string name = text(ev.data.alias.anchor);
        auto it = anchors_.find(name);
        if (it == anchors_.end()) {
          return base::Fail(fmt::format("line {}: unknown anchor {}", line, base::Quote(name)));
        }
        if (it->second.end == 0) {
          return base::Fail(fmt::format("line {}: alias {} refers to a node that contains it", line, base::Quote(name)));
        }
        // The sum runs over the whole document, not per alias, so many small aliases reach the
        // limit as surely as one large one.
        replayed_ += it->second.expanded;
        if (replayed_ > kMaxAliasExpansion) {
          return base::Fail(fmt::format("line {}: alias expansion exceeds limit", line));
        }
        out.kind = YamlEvent::Kind::Alias;
        out.begin = it->second.begin;
        out.end = it->second.end;
        doc_.events.push_back(std::move(out));
        return {};
      }
      default:
        return {};
    }
  }

  YamlDocument Take() { return std::move(doc_); }

 private:
  YamlDocument doc_;
  std::unordered_map<std::string, Anchor> anchors_;
  std::vector<OpenNode> open_;
  std::int64_t replayed_ = 0;
};

}  // namespace

YamlStream::YamlStream(std::string_view bytes) : parser_(std::make_unique<Parser>()), bytes_(bytes) {
  if (parser_->ready) {
    yaml_parser_set_input_string(&parser_->raw, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
}

// Defined here because unique_ptr can delete a Parser only where the type is complete.
YamlStream::~YamlStream() = default;

base::Result<YamlDocument> YamlStream::ReadDocument() {
  if (!parser_->ready) return base::Fail("out of memory while reading YAML");
  yaml_parser_t& p = parser_->raw;
  bool inDocument = false;
  DocumentBuilder builder;
  for (;;) {
    Event ev;
    if (!parseEvent(p, ev)) return base::Fail(syntaxError(p, bytes_));
    switch (ev.raw.type) {
      case YAML_STREAM_START_EVENT:
        continue;
      case YAML_STREAM_END_EVENT:
        // Reached when the stream ends before a document starts, as with empty input or nothing
        // but comments.
        return base::Fail("EOF");
      case YAML_DOCUMENT_START_EVENT:
        inDocument = true;
        continue;
      case YAML_DOCUMENT_END_EVENT:
        // Returning at the document's end leaves the parser just behind it, so AtEnd sees what
        // follows.
        return builder.Take();
      default:
        if (!inDocument) continue;
        if (auto added = builder.Add(ev.raw); !added) return std::move(added).takeError();
    }
  }
}

// Consumes an event, so it is to be asked once: a second call no longer meets the end of the
// stream.
bool YamlStream::AtEnd() {
  if (!parser_->ready) return false;
  Event ev;
  if (!parseEvent(parser_->raw, ev)) return false;
  return ev.raw.type == YAML_STREAM_END_EVENT;
}

// The cursor keeps a reference to the events, so the document must outlive it. The first frame
// covers the whole list and is never popped.
YamlCursor::YamlCursor(const YamlDocument& doc)
    : events_(doc.events), frames_{Frame{0, static_cast<std::uint32_t>(doc.events.size())}} {}

const YamlEvent& YamlCursor::Next(int& line) {
  // Past the root node only a malformed caller could ask; answer with an end
  // event so that every reader loop stops.
  static const YamlEvent kExhausted{YamlEvent::Kind::SequenceEnd, 0, {}, 0, 0};
  for (;;) {
    while (frames_.size() > 1 && frames_.back().pos == frames_.back().end) frames_.pop_back();
    Frame& top = frames_.back();
    if (top.pos >= top.end) {
      line = kExhausted.line;
      return kExhausted;
    }
    // Stepping past the alias before its frame is pushed lets the walk resume behind it once the
    // replay is done.
    const YamlEvent& ev = events_[top.pos++];
    if (ev.kind == YamlEvent::Kind::Alias) {
      if (frames_.size() == 1) aliasLine_ = ev.line;
      frames_.push_back(Frame{ev.begin, ev.end});
      continue;
    }
    line = frames_.size() > 1 ? aliasLine_ : ev.line;
    return ev;
  }
}

}  // namespace tallowmere::audit::config
