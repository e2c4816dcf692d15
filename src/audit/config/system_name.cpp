/*
 * Brings a system name to its one stored form and tests its shape by ASCII rules that ignore the
 * locale.
 */
#include "audit/config/system_name.h"

#include "base/text.h"

namespace tallowmere::audit::config {

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNational(char c) { return c == '#' || c == '$' || c == '@'; }

}  // namespace

std::string NormaliseSystemName(std::string_view raw) { return base::ToUpper(base::TrimSpace(raw)); }

// Lower case fails, so normalise first: "QGPL" and "#A_1" pass, "1ABC" fails on its leading digit.
bool IsSystemName(std::string_view name) {
  if (name.empty() || name.size() > 10) return false;
  if (!isUpper(name[0]) && !isNational(name[0])) return false;
  for (char c : name.substr(1)) {
    if (!isUpper(c) && !isDigit(c) && !isNational(c) && c != '_') return false;
  }
  return true;
}

}  // namespace tallowmere::audit::config
