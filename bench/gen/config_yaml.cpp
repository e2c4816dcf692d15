#include "gen/config_yaml.h"

#include <string_view>
#include <vector>

namespace tallowmere::bench {

namespace {

// Single-quoted scalars take every text as it stands; only the quote doubles.
std::string scalar(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += scalar(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string ConfigYaml(const audit::Config& c) {
  std::string out = "system_timezone: " + scalar(c.SystemTimezone) + "\n";
  out += "production_libraries: " + list(c.ProductionLibraries) + "\n";
  out += "applications:\n";
  for (const auto& a : c.Applications) {
    out += "  - name: " + scalar(a.Name) + "\n    libraries: " + list(a.Libraries) + "\n";
  }
  out += "people:\n";
  for (const auto& p : c.People) {
    out += "  - name: " + scalar(p.Name) + "\n    profiles: " + list(p.Profiles) + "\n    emails: " + list(p.Emails) +
           "\n    roles: " + list(p.Roles) + "\n";
  }
  out += "service_profiles:\n";
  for (const auto& s : c.ServiceProfiles) {
    out += "  - profile: " + scalar(s.Profile) + "\n    purpose: " + scalar(s.Purpose) + "\n";
  }
  out += "source_mapping:\n";
  for (const auto& m : c.SourceMapping) out += "  - pattern: " + scalar(m.Pattern) + "\n";
  return out;
}

}  // namespace tallowmere::bench
