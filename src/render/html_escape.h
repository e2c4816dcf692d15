#pragma once

#include <string>
#include <string_view>

namespace tallowmere::render {

// Appends s as text that is safe both in element content and inside a
// double- or single-quoted attribute value: & < > " ' + become character
// references, NUL becomes U+FFFD. Bytes that are not valid UTF-8 also become
// U+FFFD, one per byte, so the page is always valid UTF-8 whatever the
// extract held.
void AppendEscaped(std::string& out, std::string_view s);

std::string EscapeHtml(std::string_view s);

}  // namespace tallowmere::render
