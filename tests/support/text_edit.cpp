#include "support/text_edit.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {

std::string ReplaceOnce(std::string s, const std::string& from, const std::string& to) {
  const std::size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) {
    s.replace(p, from.size(), to);
  }
  return s;
}

std::string WithNuls(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '|') c = '\0';
  }
  return out;
}

}  // namespace tallowmere::testing
