// Normalisation and the checks of a decoded configuration: every message,
// and which fault wins when a file has several.
#include <gtest/gtest.h>

#include <string>

#include "audit/config/parse_config.h"
#include "support/error_text.h"
#include "support/files.h"

namespace tallowmere::audit {
namespace {

using tallowmere::testing::ErrorText;
using tallowmere::testing::kNoError;

// A valid configuration, built from parts so that one case replaces one part.
struct Parts {
  // Each part is a complete YAML block ending in a newline, so the parts can be joined in any
  // combination, and an empty string removes the key altogether.
  std::string zone = "system_timezone: Europe/Paris\n";
  std::string production = "production_libraries: [ORDLIB, INVLIB]\n";
  // Together the applications must cover both production libraries exactly once, or the base would
  // fail before a later check is reached.
  std::string applications = "applications:\n  - {name: Orders, libraries: [ORDLIB]}\n  - {name: Inventory, libraries: [INVLIB]}\n";
  // The profiles DEVJOE and APPANN are taken here; the service profile cases collide with them on
  // purpose.
  std::string people =
      "people:\n  - {name: Joe, profiles: [DEVJOE], emails: [joe@example.com], roles: [developer]}\n"
      "  - {name: Ann, profiles: [APPANN], emails: [ann@example.com], roles: [approver]}\n";
  std::string services = "service_profiles:\n  - {profile: DEPLOY, purpose: deployment}\n";
  std::string mapping = "source_mapping:\n  - pattern: '^src/([^/]+)\\.([a-z]+)$'\n";

  std::string yaml() const { return zone + production + applications + people + services + mapping; }
};

// A configuration that parses gives kNoError, so accepted and refused cases go through the same
// comparison.
std::string errorOf(const Parts& p) { return ErrorText(ParseConfig(p.yaml())); }

// The other cases rely on this one: a message can be put down to the replaced part only if the
// untouched parts are valid.
TEST(ConfigChecks, BaseConfigurationIsValid) {
  auto r = ParseConfig(Parts{}.yaml());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->SystemTimezone, "Europe/Paris");
  EXPECT_EQ(r->People.size(), 2u);
}

// The name becomes the end of the test name, so it must be unique within its instantiation and
// hold only letters, digits and underscores. Different instantiations may reuse one, as "absent"
// does, because their prefix tells them apart.
struct Case {
  const char* name;
  Parts parts;
  std::string message;
};

std::string caseName(const ::testing::TestParamInfo<Case>& c) { return c.param.name; }

// Test listings name the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Replaces the one part chosen by a member pointer and leaves the rest valid: with(&Parts::zone,
// "") is the base configuration without a time zone.
Parts with(std::string Parts::*part, std::string value) {
  Parts p;
  p.*part = std::move(value);
  return p;
}

class ConfigCheck : public ::testing::TestWithParam<Case> {};

TEST_P(ConfigCheck, Message) { EXPECT_EQ(errorOf(GetParam().parts), GetParam().message); }

// Shared by an absent key, an empty value and "Local", which are refused alike.
const std::string kLocal = "system_timezone requires UTC or a concrete IANA zone, not host-local time";

// The zone is compared and looked up exactly as written. Only "Local" itself is treated as
// host-local time; "local" is looked up as a zone name and not found. Blanks are not trimmed
// either, so ' Local' gives two spaces in the message and 'UTC ' leaves one at its end, while UTC
// without the blank is accepted.
INSTANTIATE_TEST_SUITE_P(
    Zone, ConfigCheck,
    ::testing::Values(Case{"absent", with(&Parts::zone, ""), kLocal},
                      Case{"empty", with(&Parts::zone, "system_timezone: ''\n"), kLocal},
                      Case{"local", with(&Parts::zone, "system_timezone: Local\n"), kLocal},
                      Case{"lowerCaseLocal", with(&Parts::zone, "system_timezone: local\n"),
                           "system_timezone: unknown time zone local"},
                      Case{"blankBeforeLocal", with(&Parts::zone, "system_timezone: ' Local'\n"),
                           "system_timezone: unknown time zone  Local"},
                      Case{"unknown", with(&Parts::zone, "system_timezone: Mars/Olympus\n"),
                           "system_timezone: unknown time zone Mars/Olympus"},
                      Case{"notTrimmed", with(&Parts::zone, "system_timezone: 'UTC '\n"),
                           "system_timezone: unknown time zone UTC "},
                      Case{"utc", with(&Parts::zone, "system_timezone: UTC\n"), kNoError}),
    caseName);

// Names are trimmed and upper-cased before they are checked, and the message shows the changed
// name: ' ordlib' followed by ORDLIB is a duplicate of ORDLIB. Eleven characters are too many,
// while the ten of ABCDEFGHIJ pass among the service profiles. A name of blanks trims to "" and
// fails as a name, not as an empty list. The quoted name has control characters escaped, so a tab
// shows as \t. Upper-casing reaches beyond ASCII, but É is still refused.
INSTANTIATE_TEST_SUITE_P(
    ProductionLibraries, ConfigCheck,
    ::testing::Values(
        Case{"duplicateAfterNormalising", with(&Parts::production, "production_libraries: [' ordlib', ORDLIB, INVLIB]\n"),
             "duplicate production library ORDLIB"},
        Case{"leadingDigit", with(&Parts::production, "production_libraries: [ORDLIB, 1nvlib]\n"),
             R"(invalid system name "1NVLIB")"},
        Case{"elevenCharacters", with(&Parts::production, "production_libraries: [ORDLIBRARY1]\n"),
             R"(invalid system name "ORDLIBRARY1")"},
        Case{"emptyName", with(&Parts::production, "production_libraries: ['  ']\n"), R"(invalid system name "")"},
        Case{"controlCharacterQuoted", with(&Parts::production, "production_libraries: [\"ORD\\tLIB\"]\n"),
             R"(invalid system name "ORD\tLIB")"},
        Case{"nonAsciiUpperCased", with(&Parts::production, "production_libraries: [été]\n"), R"(invalid system name "ÉTÉ")"},
        Case{"empty", with(&Parts::production, "production_libraries: []\n"), "production_libraries must not be empty"},
        Case{"absent", with(&Parts::production, ""), "production_libraries must not be empty"}),
    caseName);

// Application names are compared untrimmed, so "A" and "A " are two applications, yet a name of
// blanks counts as empty. Library names are normalised first: ' invlib' collides with INVLIB. One
// message covers a library that is not in production, one under two applications and one listed
// twice in the same application. Every production library must end up in an application, and the
// first one left over is named, so with no applications it is ORDLIB. An application without
// libraries is accepted.
INSTANTIATE_TEST_SUITE_P(
    Applications, ConfigCheck,
    ::testing::Values(
        Case{"blankName", with(&Parts::applications, "applications:\n  - {name: '  ', libraries: [ORDLIB, INVLIB]}\n"),
             "application name empty or duplicate"},
        Case{"duplicateName",
             with(&Parts::applications, "applications:\n  - {name: A, libraries: [ORDLIB]}\n  - {name: A, libraries: [INVLIB]}\n"),
             "application name empty or duplicate"},
        Case{"invalidLibrary", with(&Parts::applications, "applications:\n  - {name: A, libraries: [ORDLIB, INV-LIB]}\n"),
             R"(invalid system name "INV-LIB")"},
        Case{"libraryNotInProduction",
             with(&Parts::applications, "applications:\n  - {name: A, libraries: [ORDLIB, INVLIB, TSTLIB]}\n"),
             "application library TSTLIB unknown or assigned twice"},
        Case{"libraryUnderTwoApplications",
             with(&Parts::applications,
                  "applications:\n  - {name: A, libraries: [ORDLIB, INVLIB]}\n  - {name: B, libraries: [' invlib']}\n"),
             "application library INVLIB unknown or assigned twice"},
        Case{"libraryTwiceInOneApplication",
             with(&Parts::applications, "applications:\n  - {name: A, libraries: [ORDLIB, INVLIB, ordlib]}\n"),
             "application library ORDLIB unknown or assigned twice"},
        Case{"productionLibraryUnassigned", with(&Parts::applications, "applications:\n  - {name: A, libraries: [ORDLIB]}\n"),
             "production library INVLIB is not in any application"},
        Case{"noApplications", with(&Parts::applications, ""), "production library ORDLIB is not in any application"},
        Case{"namesDifferingByBlankAndApplicationWithoutLibraries",
             with(&Parts::applications,
                  "applications:\n  - {name: A, libraries: [ORDLIB, INVLIB]}\n  - {name: 'A ', libraries: []}\n  - {name: B}\n"),
             kNoError}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    People, ConfigCheck,
    ::testing::Values(
        Case{"blankName", with(&Parts::people, "people:\n  - {name: ' '}\n"), "person name empty or duplicate"},
        Case{"duplicateName", with(&Parts::people, "people:\n  - {name: Joe}\n  - {name: Joe}\n"), "person name empty or duplicate"},
        Case{"namesDifferingByTrailingBlank", with(&Parts::people, "people:\n  - {name: Joe}\n  - {name: 'Joe '}\n"), kNoError},
        Case{"invalidProfile", with(&Parts::people, "people:\n  - {name: Joe, profiles: [dev joe]}\n"),
             R"(invalid system name "DEV JOE")"},
        Case{"profileTwiceForOnePerson", with(&Parts::people, "people:\n  - {name: Joe, profiles: [DEVJOE, devjoe]}\n"),
             "duplicate profile DEVJOE"},
        Case{"profileForTwoPeople",
             with(&Parts::people, "people:\n  - {name: Joe, profiles: [DEVJOE]}\n  - {name: Ann, profiles: [' DEVJOE ']}\n"),
             "duplicate profile DEVJOE"},
        Case{"emailCollidesAfterNormalising",
             with(&Parts::people,
                  "people:\n  - {name: Joe, emails: [' Joe@Example.COM ']}\n  - {name: Ann, emails: [joe@example.com]}\n"),
             "email invalid or duplicate: joe@example.com"},
        Case{"emailWithoutAt", with(&Parts::people, "people:\n  - {name: Joe, emails: [' JOE.example.com']}\n"),
             "email invalid or duplicate: joe.example.com"},
        Case{"loneAtIsAccepted", with(&Parts::people, "people:\n  - {name: Joe, emails: ['@']}\n"), kNoError},
        Case{"roleWithCapital", with(&Parts::people, "people:\n  - {name: Joe, roles: [developer, Approver]}\n"),
             "unknown role Approver"},
        Case{"roleWithBlank", with(&Parts::people, "people:\n  - {name: Joe, roles: ['developer ']}\n"),
             "unknown role developer "}),
    caseName);

// Service profiles and personal profiles share one set of names, so appann becomes APPANN and
// collides with Ann's. The purpose must hold more than blanks. A name may start with a letter, #,
// $ or @, and digits and underscores are allowed after that, which is why _DEPLOY fails and $B_1
// passes. '#A' and '@C$#@_9' are quoted because YAML reads a leading # as a comment and does not
// allow a plain value to start with @.
INSTANTIATE_TEST_SUITE_P(
    ServiceProfiles, ConfigCheck,
    ::testing::Values(
        Case{"invalidProfile", with(&Parts::services, "service_profiles:\n  - {profile: _DEPLOY, purpose: x}\n"),
             R"(invalid system name "_DEPLOY")"},
        Case{"sameAsPersonProfile", with(&Parts::services, "service_profiles:\n  - {profile: appann, purpose: x}\n"),
             "duplicate profile APPANN"},
        Case{"twice", with(&Parts::services, "service_profiles:\n  - {profile: DEPLOY, purpose: x}\n  - {profile: DEPLOY, purpose: y}\n"),
             "duplicate profile DEPLOY"},
        Case{"blankPurpose", with(&Parts::services, "service_profiles:\n  - {profile: DEPLOY, purpose: '  '}\n"),
             "service profile purpose required"},
        Case{"noPurpose", with(&Parts::services, "service_profiles:\n  - {profile: DEPLOY}\n"), "service profile purpose required"},
        Case{"nationalCharacters",
             with(&Parts::services, "service_profiles:\n  - {profile: '#A', purpose: x}\n  - {profile: $B_1, purpose: x}\n"
                                    "  - {profile: '@C$#@_9', purpose: x}\n  - {profile: ABCDEFGHIJ, purpose: x}\n"),
             kNoError}),
    caseName);

// One message serves both a pattern that does not compile and one with fewer than two groups.
const std::string kRegex = "source_mapping requires a valid regex with object name and type capture groups";

// At least two capturing groups are needed: (?:a)(b) has just one, and an entry without a pattern
// has none. A third group is no fault, since mapSource uses the first two. Backreferences are
// refused although (a)(b) alone would be enough groups. The doubled backslashes are for C++; YAML
// leaves a backslash in single quotes as it is, so the pattern receives one. No mapping at all is
// valid.
INSTANTIATE_TEST_SUITE_P(
    SourceMapping, ConfigCheck,
    ::testing::Values(Case{"oneGroup", with(&Parts::mapping, "source_mapping:\n  - pattern: '^src/(.+)$'\n"), kRegex},
                      Case{"doesNotCompile", with(&Parts::mapping, "source_mapping:\n  - pattern: '^src/(.+\\.(x)$'\n"), kRegex},
                      Case{"backreference", with(&Parts::mapping, "source_mapping:\n  - pattern: '(a)(b)\\1'\n"), kRegex},
                      Case{"emptyPattern", with(&Parts::mapping, "source_mapping:\n  - {}\n"), kRegex},
                      Case{"nonCapturingGroupsDoNotCount", with(&Parts::mapping, "source_mapping:\n  - pattern: '(?:a)(b)'\n"), kRegex},
                      Case{"threeGroups", with(&Parts::mapping, "source_mapping:\n  - pattern: '^(src)/(\\w+)\\.(\\w+)$'\n"), kNoError},
                      Case{"absent", with(&Parts::mapping, ""), kNoError}),
    caseName);

// Each case has two faults; the earlier check's message is the one returned.
Parts twoFaults(std::string Parts::*first, std::string a, std::string Parts::*second, std::string b) {
  // The two member pointers must differ, or the second value overwrites the first and a single
  // fault remains.
  Parts p;
  p.*first = std::move(a);
  p.*second = std::move(b);
  return p;
}

// Checks run in this order: keys, a single document, zone, libraries, applications, people,
// service profiles, mapping. Within a list each entry is checked fully before the next, so
// [ORDLIB, ordlib, 9LIB] reports the duplicate and never reaches 9LIB. Checks on a whole list,
// such as emptiness or unassigned libraries, follow its entries. A person's fields go name,
// profiles, emails, roles whatever their order in the YAML: with roles written first, the invalid
// profile 9 is still the one reported. Moving a check changes which message a user sees.
INSTANTIATE_TEST_SUITE_P(
    Order, ConfigCheck,
    ::testing::Values(
        Case{"readingBeforeSecondDocument", twoFaults(&Parts::zone, "colour: red\n", &Parts::mapping, "---\na: 1\n"),
             R"(config: line 1: unknown key "colour" in the configuration)"},
        Case{"secondDocumentBeforeZone", twoFaults(&Parts::zone, "system_timezone: Local\n", &Parts::mapping, "---\na: 1\n"),
             "config: expected one YAML document"},
        Case{"zoneBeforeLibraries",
             twoFaults(&Parts::zone, "system_timezone: Nowhere\n", &Parts::production, "production_libraries: []\n"),
             "system_timezone: unknown time zone Nowhere"},
        Case{"eachLibraryInTurn", with(&Parts::production, "production_libraries: [ORDLIB, ordlib, 9LIB]\n"),
             "duplicate production library ORDLIB"},
        Case{"libraryFormBeforeEmptiness",
             twoFaults(&Parts::production, "production_libraries: [x-y]\n", &Parts::applications, ""),
             R"(invalid system name "X-Y")"},
        Case{"librariesBeforeApplications",
             twoFaults(&Parts::production, "production_libraries: []\n", &Parts::applications, "applications: [{name: ''}]\n"),
             "production_libraries must not be empty"},
        Case{"applicationsInTurnBeforeUnassigned",
             with(&Parts::applications, "applications:\n  - {name: A, libraries: [ORDLIB]}\n  - {name: A, libraries: [NOLIB]}\n"),
             "application name empty or duplicate"},
        Case{"unassignedBeforePeople",
             twoFaults(&Parts::applications, "applications: [{name: A, libraries: [INVLIB]}]\n", &Parts::people, "people: [{}]\n"),
             "production library ORDLIB is not in any application"},
        Case{"personFieldsInOrder",
             with(&Parts::people, "people:\n  - {name: Joe, roles: [boss], emails: [nope], profiles: [9]}\n"),
             R"(invalid system name "9")"},
        Case{"emailBeforeRole", with(&Parts::people, "people:\n  - {name: Joe, roles: [boss], emails: [nope]}\n"),
             "email invalid or duplicate: nope"},
        Case{"personInTurn",
             with(&Parts::people, "people:\n  - {name: Joe, roles: [boss]}\n  - {name: Joe}\n"), "unknown role boss"},
        Case{"peopleBeforeServices",
             twoFaults(&Parts::people, "people: [{name: Joe, emails: [x]}]\n", &Parts::services, "service_profiles: [{}]\n"),
             "email invalid or duplicate: x"},
        Case{"serviceProfileBeforePurpose", with(&Parts::services, "service_profiles:\n  - {profile: DEVJOE, purpose: ''}\n"),
             "duplicate profile DEVJOE"},
        Case{"servicesBeforeMapping",
             twoFaults(&Parts::services, "service_profiles: [{profile: X}]\n", &Parts::mapping, "source_mapping: [{pattern: '('}]\n"),
             "service profile purpose required"}),
    caseName);

// Shows what is rewritten and what is kept. System names are trimmed and upper-cased and emails
// trimmed and lower-cased, while the application name, the purpose and the pattern come back with
// their blanks.
TEST(ConfigChecks, ReturnsNormalisedValues) {
  auto ok = ParseConfig(R"(system_timezone: Europe/Paris
production_libraries: [' ordlib ', inv$]
applications:
  - name: ' Order entry '
    libraries: [OrdLib, INV$]
people:
  - name: Joe Developer
    profiles: ['  devjoe']
    emails: ['  Joe@Example.COM ']
    roles: [developer, approver]
service_profiles:
  - profile: ' deploy'
    purpose: ' deployment '
source_mapping:
  - pattern: '^SRC/(\w+)\.(\w+)$ '
)");
  // Stops here on failure, because the lines below read the parsed value.
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->ProductionLibraries, (std::vector<std::string>{"ORDLIB", "INV$"}));
  EXPECT_EQ(ok->Applications[0].Name, " Order entry ");
  EXPECT_EQ(ok->Applications[0].Libraries, (std::vector<std::string>{"ORDLIB", "INV$"}));
  EXPECT_EQ(ok->People[0].Profiles, std::vector<std::string>{"DEVJOE"});
  EXPECT_EQ(ok->People[0].Emails, std::vector<std::string>{"joe@example.com"});
  EXPECT_EQ(ok->People[0].Roles, (std::vector<std::string>{"developer", "approver"}));
  EXPECT_EQ(ok->ServiceProfiles[0].Profile, "DEPLOY");
  EXPECT_EQ(ok->ServiceProfiles[0].Purpose, " deployment ");
  // The blank after $ is part of the quoted value and stays in the pattern.
  EXPECT_EQ(ok->SourceMapping[0].Pattern, "^SRC/(\\w+)\\.(\\w+)$ ");
}

// Ties the example configuration to the parser: a change to its libraries, applications, people or
// mapping has to be repeated here, and a stricter check that would refuse the example fails this
// test.
TEST(ConfigChecks, ExampleConfigurationParses) {
  const std::string bytes = tallowmere::testing::ReadSourceFile("examples/minimal/tallowmere.yaml");
  // Stops with a message naming the file, instead of a parse error about empty input.
  ASSERT_FALSE(bytes.empty()) << "examples/minimal/tallowmere.yaml missing";
  auto r = ParseConfig(bytes);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->SystemTimezone, "Europe/Paris");
  EXPECT_EQ(r->ProductionLibraries, (std::vector<std::string>{"ORDLIB", "ORDDTA", "INVLIB"}));
  // The sizes are asserted, not just expected, because the lines after them index into the lists.
  ASSERT_EQ(r->Applications.size(), 2u);
  EXPECT_EQ(r->Applications[0].Name, "Order entry");
  EXPECT_EQ(r->Applications[1].Name, "Inventory");
  ASSERT_EQ(r->People.size(), 2u);
  EXPECT_EQ(r->People[0].Profiles, std::vector<std::string>{"DEVJOE"});
  EXPECT_EQ(r->People[1].Emails, std::vector<std::string>{"ann@example.com"});
  ASSERT_EQ(r->ServiceProfiles.size(), 2u);
  EXPECT_EQ(r->ServiceProfiles[1].Purpose, "nightly backup");
  ASSERT_EQ(r->SourceMapping.size(), 1u);
  EXPECT_EQ(r->SourceMapping[0].Pattern, "^src/([^/]+)\\.([a-z]+)$");
}

}  // namespace
}  // namespace tallowmere::audit
