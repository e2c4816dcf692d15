#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "audit/records.h"

namespace tallowmere::audit {

// The configuration turned into exact-match lookups. People are referred to
// by their entry in the configuration: two lookups name the same person only
// when they yield the same entry.
struct LookupTables {
  std::unordered_map<std::string, std::size_t> applicationByLibrary;
  std::unordered_map<std::string, const Person*> personByProfile;
  std::unordered_map<std::string, const Person*> personByEmail;
  std::unordered_set<std::string> serviceProfiles;

  explicit LookupTables(const Config& config);

  // Position of the owning application, or -1 outside production.
  std::ptrdiff_t applicationOf(const std::string& library) const;
  const Person* personOfProfile(const std::string& profile) const;
  const Person* personOfEmail(const std::string& email) const;
  bool isService(const std::string& profile) const { return serviceProfiles.contains(profile); }
};

}  // namespace tallowmere::audit
