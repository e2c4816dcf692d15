#pragma once

#include <string>
#include <string_view>

#include "render/clean_run.h"

namespace tallowmere::render {

namespace detail {
// The length of the run of bytes s begins with that stand for themselves on
// the page: ASCII but NUL and & < > " ' +.
inline std::size_t PlainRun(std::string_view s) { return CleanRun<true, '\0', '&', '<', '>', '"', '\'', '+'>(s); }
// AppendEscaped of s, which begins with a byte that does not stand for itself.
void AppendEscapedRest(std::string& out, std::string_view s);
}  // namespace detail

// Appends s as text that is safe both in element content and inside a
// double- or single-quoted attribute value: & < > " ' + become character
// references, NUL becomes U+FFFD. Bytes that are not valid UTF-8 also become
// U+FFFD, one per byte, so the page is always valid UTF-8 whatever the
// extract held.
inline void AppendEscaped(std::string& out, std::string_view s) {
  // Most values need no work at all, and are copied here in line.
  const std::size_t run = detail::PlainRun(s);
  out.append(s.data(), run);
  if (run != s.size()) detail::AppendEscapedRest(out, s.substr(run));
}

}  // namespace tallowmere::render
