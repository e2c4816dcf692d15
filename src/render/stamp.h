#pragma once

#include <string>
#include <string_view>

#include "base/instant.h"

namespace tallowmere::render {

// The report's time text: RFC 3339 with seconds, a fraction of up to nine
// digits without trailing zeros (none when zero), "Z" or the offset, in the
// zone the time carries. The zero instant marks an unset time and is never
// printed: it gives the empty text. Appended to out, as the rows of a large
// report need it.
void AppendStamp(std::string& out, const base::Instant& t);

// The title of a finding kind: first character upper-cased, every underscore
// after it a space ("developer_changed_production" -> "Developer changed
// production").
std::string label(std::string_view kind);

}  // namespace tallowmere::render
