#pragma once

namespace tallowmere::cli {

// 40 lower-case hex digits naming the commit this binary was built from.
extern const char kBuildRevision[];

}  // namespace tallowmere::cli
