/*
 * Puts a decoded configuration into canonical form and refuses it at the first rule it breaks. The
 * exported function runs one helper per section, and names are rewritten inside the Config itself,
 * so later steps compare spellings that earlier steps have already normalised. Sets carry the
 * uniqueness rules: some live for one section, while the set of user profiles is handed from the
 * people to the service profiles. A failed check returns at once and leaves earlier rewrites in
 * place.
 */
#include "audit/config/check_config.h"

#include <re2/re2.h>

#include <set>
#include <string>
#include <string_view>

#include "audit/config/system_name.h"
#include "base/quote.h"
#include "base/text.h"
#include "base/zone.h"

namespace tallowmere::audit::config {

namespace {

bool isBlank(std::string_view s) { return base::TrimSpace(s).empty(); }

// Normalises a system name in place and checks its form.
base::Status normaliseSystemName(std::string& name) {
  // The normalised form is stored before it is tested, so the error message quotes that form and
  // not the text the user typed.
  name = NormaliseSystemName(name);
  if (!IsSystemName(name)) return base::Fail("invalid system name " + base::Quote(name));
  return {};
}

base::Status checkZone(const std::string& zone) {
  // The host's local zone would make the audit depend on the machine that
  // reads the extract, so it is refused before any lookup.
  if (zone.empty() || zone == "Local") {
    return base::Fail("system_timezone requires UTC or a concrete IANA zone, not host-local time");
  }
  // Only whether the zone loads matters here; the loaded zone is dropped and the configuration
  // keeps the name.
  if (auto loaded = base::LoadZone(zone); !loaded) return base::Fail("system_timezone: " + loaded.error());
  return {};
}

base::Status checkProductionLibraries(std::vector<std::string>& libraries) {
  std::set<std::string> seen;
  for (std::string& lib : libraries) {
    if (auto ok = normaliseSystemName(lib); !ok) return ok;
    // Two spellings that normalise to the same name count as duplicates, because the set sees only
    // normalised names.
    if (!seen.insert(lib).second) return base::Fail("duplicate production library " + lib);
  }
  if (libraries.empty()) return base::Fail("production_libraries must not be empty");
  return {};
}

// Expects `production` to be normalised already, since each library is looked up there by exact
// text.
base::Status checkApplications(std::vector<Application>& apps, const std::vector<std::string>& production) {
  const std::set<std::string> known(production.begin(), production.end());
  std::set<std::string> names;
  std::set<std::string> assigned;
  for (Application& app : apps) {
    // Names are compared as written: only a blank name is refused for space.
    if (isBlank(app.Name) || !names.insert(app.Name).second) {
      return base::Fail("application name empty or duplicate");
    }
    for (std::string& lib : app.Libraries) {
      if (auto ok = normaliseSystemName(lib); !ok) return ok;
      // With production A and B, a library C fails the first test, and a second listing of A fails
      // the second, whether in the same application or another one.
      if (known.count(lib) == 0 || !assigned.insert(lib).second) {
        return base::Fail("application library " + lib + " unknown or assigned twice");
      }
    }
  }
  // Together with the test above, this gives every production library exactly one owner.
  for (const std::string& lib : production) {
    if (assigned.count(lib) == 0) return base::Fail("production library " + lib + " is not in any application");
  }
  return {};
}

base::Status checkPeople(std::vector<Person>& people, std::set<std::string>& profiles) {
  std::set<std::string> names;
  std::set<std::string> emails;
  for (Person& person : people) {
    if (isBlank(person.Name) || !names.insert(person.Name).second) {
      return base::Fail("person name empty or duplicate");
    }
    for (std::string& profile : person.Profiles) {
      if (auto ok = normaliseSystemName(profile); !ok) return ok;
      if (!profiles.insert(profile).second) return base::Fail("duplicate profile " + profile);
    }
    for (std::string& email : person.Emails) {
      // The trimmed lower-case form is written back, and LookupTables later uses it as an
      // exact-match key.
      email = base::ToLower(base::TrimSpace(email));
      if (email.find('@') == std::string::npos || !emails.insert(email).second) {
        return base::Fail("email invalid or duplicate: " + email);
      }
    }
    // Roles are matched case-sensitively; a person may have none, and repeating one is accepted.
    for (const std::string& role : person.Roles) {
      if (role != "developer" && role != "approver") return base::Fail("unknown role " + role);
    }
  }
  return {};
}

// `profiles` arrives holding the people's profiles, so a profile cannot belong to both a person
// and a service.
base::Status checkServiceProfiles(std::vector<ServiceProfile>& services, std::set<std::string>& profiles) {
  for (ServiceProfile& sp : services) {
    if (auto ok = normaliseSystemName(sp.Profile); !ok) return ok;
    if (!profiles.insert(sp.Profile).second) return base::Fail("duplicate profile " + sp.Profile);
    if (isBlank(sp.Purpose)) return base::Fail("service profile purpose required");
  }
  return {};
}

base::Status checkSourceMapping(const std::vector<SourceMapping>& rules) {
  // RE2's own syntax, and no logging: a bad pattern is reported once, by the
  // message below, never by RE2 writing to standard error.
  RE2::Options options;
  options.set_log_errors(false);
  for (const SourceMapping& rule : rules) {
    const RE2 re(rule.Pattern, options);
    // mapSource takes the name from group 1 and the type from group 2. Further groups are allowed,
    // while an empty pattern has none and is refused.
    if (!re.ok() || re.NumberOfCapturingGroups() < 2) {
      return base::Fail("source_mapping requires a valid regex with object name and type capture groups");
    }
  }
  return {};
}

}  // namespace

base::Status CheckConfig(Config& cfg) {
  if (auto ok = checkZone(cfg.SystemTimezone); !ok) return ok;
  // Must precede the application check, which compares against the normalised library names.
  if (auto ok = checkProductionLibraries(cfg.ProductionLibraries); !ok) return ok;
  if (auto ok = checkApplications(cfg.Applications, cfg.ProductionLibraries); !ok) return ok;
  // People and services share one name space of user profiles.
  std::set<std::string> profiles;
  if (auto ok = checkPeople(cfg.People, profiles); !ok) return ok;
  if (auto ok = checkServiceProfiles(cfg.ServiceProfiles, profiles); !ok) return ok;
  return checkSourceMapping(cfg.SourceMapping);
}

}  // namespace tallowmere::audit::config
