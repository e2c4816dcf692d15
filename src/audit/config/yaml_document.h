#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// A YAML stream read through libyaml's event parser, one document at a time.
// A document is kept as the flat list of its node events, with every alias
// resolved to the span of the node it names, so that readers can replay
// anchored content without the document ever being copied out.
namespace tallowmere::audit::config {

// Replayed events through aliases are bounded so that an alias bomb fails
// at once instead of exhausting memory; nesting is bounded so that no reader
// of the document can overflow the stack.
inline constexpr std::int64_t kMaxAliasExpansion = 1'000'000;
inline constexpr std::size_t kMaxNestingDepth = 1000;

struct YamlEvent {
  enum class Kind : std::uint8_t { Scalar, Null, SequenceStart, SequenceEnd, MappingStart, MappingEnd, Alias };
  Kind kind = Kind::Null;
  int line = 0;       // 1-based line where the event starts
  std::string value;  // scalar text exactly as decoded (Scalar and Null)
  // Alias only: the half-open span of the anchored node's events.
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

struct YamlDocument {
  std::vector<YamlEvent> events;  // exactly one root node
};

class YamlStream {
 public:
  // The bytes must outlive the stream.
  explicit YamlStream(std::string_view bytes);
  ~YamlStream();
  YamlStream(const YamlStream&) = delete;
  YamlStream& operator=(const YamlStream&) = delete;

  // Reads the first document. Errors: "EOF" when the input holds no document;
  // otherwise "line %d: ..." naming the problem.
  base::Result<YamlDocument> ReadDocument();

  // True when nothing but the end of the stream follows the document read;
  // a further document, or anything that does not parse, gives false.
  bool AtEnd();

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
  std::string_view bytes_;
};

// Walks a document's events, replaying aliased spans in place. Events met
// inside a replay report the line of the outermost alias, where the content
// was used.
class YamlCursor {
 public:
  explicit YamlCursor(const YamlDocument& doc);

  // The next event; the document must not be exhausted (it holds one
  // balanced root node, so readers never step past its end).
  const YamlEvent& Next(int& line);

 private:
  struct Frame {
    std::uint32_t pos;
    std::uint32_t end;
  };
  const std::vector<YamlEvent>& events_;
  std::vector<Frame> frames_;
  int aliasLine_ = 0;
};

}  // namespace tallowmere::audit::config
