#include "audit/analyze/lookup_tables.h"

namespace tallowmere::audit {

LookupTables::LookupTables(const Config& config) {
  for (std::size_t i = 0; i < config.Applications.size(); ++i) {
    for (const std::string& library : config.Applications[i].Libraries) applicationByLibrary[library] = i;
  }
  for (const Person& person : config.People) {
    for (const std::string& profile : person.Profiles) personByProfile[profile] = &person;
    for (const std::string& email : person.Emails) personByEmail[email] = &person;
  }
  for (const ServiceProfile& service : config.ServiceProfiles) serviceProfiles.insert(service.Profile);
}

std::ptrdiff_t LookupTables::applicationOf(const std::string& library) const {
  const auto it = applicationByLibrary.find(library);
  return it == applicationByLibrary.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
}

const Person* LookupTables::personOfProfile(const std::string& profile) const {
  const auto it = personByProfile.find(profile);
  return it == personByProfile.end() ? nullptr : it->second;
}

const Person* LookupTables::personOfEmail(const std::string& email) const {
  const auto it = personByEmail.find(email);
  return it == personByEmail.end() ? nullptr : it->second;
}

}  // namespace tallowmere::audit
