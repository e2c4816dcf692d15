#pragma once

#include <re2/re2.h>

#include <memory>
#include <string_view>
#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// The configured source patterns, compiled, in configuration order. Patterns
// that cannot apply (they do not compile or lack the name and type groups)
// are left out; the configuration reader rejects them anyway.
using SourcePatterns = std::vector<std::unique_ptr<const re2::RE2>>;

SourcePatterns compileSourcePatterns(const std::vector<SourceMapping>& mapping);

struct MappedSource {
  Object object;  // Library always empty
  bool applied = false;
};

// Maps a repository path to the object built from it: the first pattern that
// matches anywhere in the path decides, group 1 the name and group 2 the type.
// A path that is not valid UTF-8 is matched, and its groups taken, with each
// byte that does not begin a valid sequence read as U+FFFD.
MappedSource mapSource(std::string_view path, const SourcePatterns& patterns);

}  // namespace tallowmere::audit
