#pragma once

#include <string>
#include <string_view>

namespace tallowmere::audit::config {

// Names on the audited system (libraries, user profiles) enter trimmed and
// upper-cased; every later comparison is exact.
std::string NormaliseSystemName(std::string_view raw);

// One to ten characters: an upper-case letter or one of "#$@" first, then
// upper-case letters, digits or "_$#@" (ASCII only).
bool IsSystemName(std::string_view name);

}  // namespace tallowmere::audit::config
