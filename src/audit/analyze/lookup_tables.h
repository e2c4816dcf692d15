#pragma once

#include <cstddef>
#include <string_view>

#include "audit/analyze/text_table.h"
#include "audit/records.h"

namespace tallowmere::audit {

// The configuration turned into exact-match lookups. People are referred to
// by their entry in the configuration: two lookups name the same person only
// when they yield the same entry.
class LookupTables {
 public:
  explicit LookupTables(const Config& config);

  // What a user profile stands for: a person, a service, both or neither,
  // found with one lookup.
  struct ProfileInfo {
    const Person* person = nullptr;
    bool service = false;
  };

  // Position of the owning application, or -1 outside production.
  std::ptrdiff_t applicationOf(std::string_view library) const {
    const std::size_t* app = applicationByLibrary_.find(library);
    return app == nullptr ? -1 : static_cast<std::ptrdiff_t>(*app);
  }
  ProfileInfo profileOf(std::string_view profile) const {
    const ProfileInfo* info = profiles_.find(profile);
    return info == nullptr ? ProfileInfo{} : *info;
  }
  const Person* personOfEmail(std::string_view email) const {
    const Person* const* person = personByEmail_.find(email);
    return person == nullptr ? nullptr : *person;
  }

 private:
  TextTable<std::size_t> applicationByLibrary_;
  TextTable<ProfileInfo> profiles_;
  TextTable<const Person*> personByEmail_;
};

}  // namespace tallowmere::audit
