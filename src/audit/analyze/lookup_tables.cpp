#include "audit/analyze/lookup_tables.h"

namespace tallowmere::audit {

LookupTables::LookupTables(const Config& config) {
  // Applications in configuration order: a library listed twice belongs to
  // the later one.
  for (std::size_t i = 0; i < config.Applications.size(); ++i) {
    for (const std::string& library : config.Applications[i].Libraries) applicationByLibrary_[library] = i;
  }
  for (const Person& person : config.People) {
    for (const std::string& profile : person.Profiles) profiles_[profile].person = &person;
    for (const std::string& email : person.Emails) personByEmail_[email] = &person;
  }
  for (const ServiceProfile& service : config.ServiceProfiles) profiles_[service.Profile].service = true;
}

}  // namespace tallowmere::audit
