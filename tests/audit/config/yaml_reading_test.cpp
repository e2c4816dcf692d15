// How the configuration file is read as YAML: one document, strict keys and
// shapes at every level, scalars as written, nulls, anchors and their limits.
#include <gtest/gtest.h>

#include <string>

#include "audit/config/parse_config.h"
#include "support/error_text.h"

namespace tallowmere::audit {
namespace {

using tallowmere::testing::ErrorText;

// Everything after the reading rules passes, so that a case fails only where
// the YAML itself is at fault.
constexpr const char* kValid = R"(system_timezone: UTC
production_libraries: [ORDLIB]
applications:
  - name: Orders
    libraries: [ORDLIB]
people:
  - name: Joe
    profiles: [DEVJOE]
    emails: [joe@example.com]
    roles: [developer]
service_profiles:
  - profile: DEPLOY
    purpose: deployment
source_mapping:
  - pattern: '^src/([^/]+)\.([a-z]+)$'
)";

// Turns a whole parse into one string to compare, so the expected texts in this file pin the
// wording, the quoting and the line number together.
std::string errorOf(const std::string& yaml) { return ErrorText(ParseConfig(yaml)); }

struct Case {
  // Becomes the end of the test's name through caseName, so it may hold only letters, digits and
  // underscores and must be unique within one instantiation. "top" can appear under both
  // UnknownKeys and RepeatedKeys because their prefixes differ.
  const char* name;
  // An owning string rather than a literal, since some cases append their fault to kValid.
  std::string yaml;
  std::string message;
};

// Without this generator googletest would number the cases, and a failure would show an index
// instead of the fault it stands for.
std::string caseName(const ::testing::TestParamInfo<Case>& c) { return c.param.name; }

// One suite for four instantiations: the single TEST_P below runs for each Case of every group, so
// a new kind of reading error needs only a table entry.
class ReadingError : public ::testing::TestWithParam<Case> {};

TEST_P(ReadingError, NamesLineAndKeyOrValue) { EXPECT_EQ(errorOf(GetParam().yaml), GetParam().message); }

INSTANTIATE_TEST_SUITE_P(
    UnknownKeys, ReadingError,
    ::testing::Values(
        Case{"top", std::string(kValid) + "colour: red\n", R"(config: line 16: unknown key "colour" in the configuration)"},
        Case{"topCaseMatters", "System_timezone: UTC\n",
             R"(config: line 1: unknown key "System_timezone" in the configuration)"},
        Case{"application", "applications:\n  - name: A\n    owner: me\n",
             R"(config: line 3: unknown key "owner" in an application)"},
        Case{"person", "people:\n  - name: Joe\n    profile: [DEVJOE]\n", R"(config: line 3: unknown key "profile" in a person)"},
        Case{"serviceProfile", "service_profiles:\n  - {profile: DEPLOY, purpose: x, owner: y}\n",
             R"(config: line 2: unknown key "owner" in a service profile)"},
        Case{"mappingRule", "source_mapping:\n  - pattern: x\n    flags: i\n",
             R"(config: line 3: unknown key "flags" in a source mapping rule)"},
        Case{"mergeKeyIsNotSupported", "base: &b {name: A}\n", R"(config: line 1: unknown key "base" in the configuration)"},
        Case{"keyWithControlCharacterIsQuoted", "\"a\\nb\": 1\n", R"(config: line 1: unknown key "a\nb" in the configuration)"}),
    caseName);

// The line reported is that of the second occurrence. A key counts as set once it has appeared,
// even with a null value, and keys are compared after unquoting, so "profile" in quotes repeats a
// plain profile.
INSTANTIATE_TEST_SUITE_P(
    RepeatedKeys, ReadingError,
    ::testing::Values(
        Case{"top", "system_timezone: UTC\nsystem_timezone: UTC\n",
             R"(config: line 2: key "system_timezone" already set in the configuration)"},
        Case{"topEvenWhenFirstIsNull", "people:\npeople: []\n", R"(config: line 2: key "people" already set in the configuration)"},
        Case{"application", "applications:\n  - name: A\n    libraries: []\n    name: B\n",
             R"(config: line 4: key "name" already set in an application)"},
        Case{"person", "people:\n  - {name: A, roles: [], roles: []}\n", R"(config: line 2: key "roles" already set in a person)"},
        Case{"serviceProfile", "service_profiles:\n  - profile: A\n    \"profile\": B\n",
             R"(config: line 3: key "profile" already set in a service profile)"},
        Case{"mappingRule", "source_mapping:\n  - {pattern: a, pattern: b}\n",
             R"(config: line 2: key "pattern" already set in a source mapping rule)"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    WrongShapes, ReadingError,
    ::testing::Values(
        Case{"topSequence", "- system_timezone: UTC\n", "config: line 1: cannot read a sequence into the configuration (a mapping)"},
        Case{"topText", "hello\n", R"(config: line 1: cannot read text "hello" into the configuration (a mapping))"},
        Case{"sequenceIntoText", "system_timezone: [UTC]\n",
             "config: line 1: cannot read a sequence into text field system_timezone"},
        Case{"mappingIntoText", "system_timezone:\n  zone: UTC\n",
             "config: line 2: cannot read a mapping into text field system_timezone"},
        Case{"textIntoList", "production_libraries: ORDLIB\n",
             R"(config: line 1: cannot read text "ORDLIB" into list field production_libraries)"},
        Case{"listOfListsIntoList", "production_libraries:\n  - [ORDLIB]\n",
             "config: line 2: cannot read a sequence into an entry of list field production_libraries (text)"},
        Case{"mappingIntoRecords", "applications:\n  name: A\n",
             "config: line 2: cannot read a mapping into list field applications"},
        Case{"textIntoRecord", "people:\n  - Joe\n",
             R"(config: line 2: cannot read text "Joe" into an entry of list field people (a mapping))"},
        Case{"listIntoApplicationName", "applications:\n  - name: [A]\n",
             "config: line 2: cannot read a sequence into text field name in an application"},
        Case{"textIntoApplicationLibraries", "applications:\n  - libraries: ORDLIB\n",
             R"(config: line 2: cannot read text "ORDLIB" into list field libraries in an application)"},
        Case{"mappingIntoPersonEmails", "people:\n  - emails: {a: b}\n",
             "config: line 2: cannot read a mapping into list field emails in a person"},
        Case{"listIntoPurpose", "service_profiles:\n  - purpose: [a]\n",
             "config: line 2: cannot read a sequence into text field purpose in a service profile"},
        Case{"listIntoPattern", "source_mapping:\n  - pattern: [a]\n",
             "config: line 2: cannot read a sequence into text field pattern in a source mapping rule"},
        Case{"collectionAsKey", "? [a]\n: b\n", "config: line 1: cannot read a sequence into a key in the configuration"}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Documents, ReadingError,
    ::testing::Values(
        Case{"empty", "", "config: EOF"}, Case{"onlyComments", "# nothing\n\n  # here\n", "config: EOF"},
        Case{"secondDocument", std::string(kValid) + "---\nsystem_timezone: UTC\n", "config: expected one YAML document"},
        Case{"secondDocumentThatDoesNotParse", std::string(kValid) + "---\n[unclosed: {\n",
             "config: expected one YAML document"},
        Case{"garbageAfterDocumentEnd", std::string(kValid) + "...\n]]]\n", "config: expected one YAML document"},
        // Reading errors of the first document come before the count of documents.
        Case{"firstDocumentFaultWins", "colour: red\n---\nx: 1\n", R"(config: line 1: unknown key "colour" in the configuration)"},
        Case{"syntaxError", "system_timezone: UTC\nproduction_libraries: [A\n",
             "config: line 3: did not find expected ',' or ']' (while parsing a flow sequence at line 2)"},
        Case{"tabIndentation", "people:\n\t- name: x\n",
             "config: line 2: found character that cannot start any token (while scanning for the next token at line 2)"},
        Case{"invalidUtf8", "system_timezone: UTC\nproduction_libraries: [\xff]\n",
             "config: line 2: invalid leading UTF-8 octet (0xFF)"},
        Case{"undefinedAlias", "system_timezone: *zone\n", R"(config: line 1: unknown anchor "zone")"},
        Case{"aliasOfItsOwnNode", "production_libraries: &l [A, *l]\n",
             R"(config: line 1: alias "l" refers to a node that contains it)"}),
    caseName);

// No scalar is converted to a number or a boolean on the way to a text field: 010 must not become
// 8, nor 1.50 become 1.5, nor yes become true.
TEST(YamlReading, ScalarsAreKeptAsWritten) {
  auto r = ParseConfig(R"(system_timezone: UTC
production_libraries: [ORDLIB]
applications:
  - name: 010
    libraries: [ORDLIB]
people:
  - name: yes
  - name: 1.50
  - name: "quoted: text"
  - name: >-
      folded
      text
service_profiles:
  - {profile: DEPLOY, purpose: true}
  - {profile: BACKUP, purpose: 0x1F}
  - {profile: NIGHT, purpose: !custom tagged}
)");
  // Stops the test here on a failed parse, as the lines below reach into the parsed value.
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->Applications[0].Name, "010");
  ASSERT_EQ(r->People.size(), 4u);
  EXPECT_EQ(r->People[0].Name, "yes");
  EXPECT_EQ(r->People[1].Name, "1.50");
  EXPECT_EQ(r->People[2].Name, "quoted: text");
  // The folded style joins the two lines with one blank, and its minus sign drops the final line
  // break.
  EXPECT_EQ(r->People[3].Name, "folded text");
  EXPECT_EQ(r->ServiceProfiles[0].Purpose, "true");
  EXPECT_EQ(r->ServiceProfiles[1].Purpose, "0x1F");
  // An unknown tag is ignored and the text behind it kept.
  EXPECT_EQ(r->ServiceProfiles[2].Purpose, "tagged");
}

// Covers the spellings of null (a tilde, nothing at all, null in three letter cases, the explicit
// tag) in list fields, where each must give the same result as an empty list.
TEST(YamlReading, NullsAndEmptyValuesLeaveFieldsEmpty) {
  auto parsed = ParseConfig(R"(system_timezone: UTC
production_libraries: [ORDLIB]
applications:
  - name: Orders
    libraries: [ORDLIB]
  - name: Nothing
    libraries: ~
  - name: Empty
    libraries:
people:
  - name: Joe
    profiles: null
    emails: Null
    roles: NULL
  - name: "null"
    roles: !!null whatever
service_profiles:
source_mapping: []
)");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_TRUE(parsed->Applications[1].Libraries.empty());
  EXPECT_TRUE(parsed->Applications[2].Libraries.empty());
  EXPECT_TRUE(parsed->People[0].Profiles.empty());
  EXPECT_TRUE(parsed->People[0].Emails.empty());
  EXPECT_TRUE(parsed->People[0].Roles.empty());
  // Quotes make it text, so this person has a name and is not rejected for an empty one.
  EXPECT_EQ(parsed->People[1].Name, "null");
  // The tag decides, not the text after it. Without the tag, plain text in a list field would be a
  // shape error.
  EXPECT_TRUE(parsed->People[1].Roles.empty());
  EXPECT_TRUE(parsed->ServiceProfiles.empty());
  EXPECT_TRUE(parsed->SourceMapping.empty());
}

TEST(YamlReading, NullEntriesAreEmptyValues) {
  // Supplies a valid zone, library and application, so that the errors below come from the null
  // entries. They have no "config:" prefix because the reading succeeds and a later rule objects.
  const std::string head = "system_timezone: UTC\nproduction_libraries: [A]\napplications: [{name: X, libraries: [A]}]\n";
  // A null record has every field empty; a null text entry is empty text.
  EXPECT_EQ(errorOf(head + "people: [~]\n"), "person name empty or duplicate");
  // The message ends in a blank: the name of the unknown role is the empty text.
  EXPECT_EQ(errorOf(head + "people: [{name: Joe, roles: [developer, ~]}]\n"), "unknown role ");
  EXPECT_EQ(errorOf(head + "service_profiles: [{profile: X, purpose: NULL}]\n"), "service profile purpose required");
}

TEST(YamlReading, NullTimezoneIsAnEmptyZone) {
  // Null is not reported as a missing value or a wrong shape; it reaches the zone rule as empty
  // text.
  EXPECT_EQ(errorOf("system_timezone: ~\n"), "system_timezone requires UTC or a concrete IANA zone, not host-local time");
  EXPECT_EQ(errorOf("system_timezone:\n"), "system_timezone requires UTC or a concrete IANA zone, not host-local time");
  // The string tag overrides the null reading, so the tilde is looked up as the name of a zone.
  EXPECT_EQ(errorOf("system_timezone: !!str ~\n"), "system_timezone: unknown time zone ~");
}

TEST(YamlReading, NullOrEmptyDocumentIsAnEmptyConfiguration) {
  const std::string zone = "system_timezone requires UTC or a concrete IANA zone, not host-local time";
  // Unlike the empty input in the Documents cases, which ends in EOF, a bare marker does begin a
  // document, whose content is null. It reads as a configuration with no fields set, and the zone
  // rule is the first to object.
  EXPECT_EQ(errorOf("---\n"), zone);
  EXPECT_EQ(errorOf("~\n"), zone);
  EXPECT_EQ(errorOf("{}\n"), zone);
  EXPECT_EQ(errorOf("--- # nothing\n...\n"), zone);
}

TEST(YamlReading, ExplicitDocumentMarkersAroundOneDocument) {
  // kValid ends in a line feed, so the end marker starts a line of its own. The comment after it
  // must not count as a second document.
  auto r = ParseConfig(std::string("%YAML 1.1\n---\n") + kValid + "...\n# trailing comment\n");
  EXPECT_TRUE(r) << r.error();
}

TEST(YamlReading, AnchorsAndAliasesAreResolved) {
  auto r = ParseConfig(R"(system_timezone: &zone Europe/Paris
production_libraries: &libs [ordlib, INVLIB]
applications:
  - name: *zone
    libraries: *libs
people:
  - &joe
    name: Joe
    profiles: [DEVJOE]
    emails: [&mail joe@example.com]
service_profiles:
  - profile: &p DEPLOY
    purpose: *p
)");
  ASSERT_TRUE(r) << r.error();
  // An anchor on a scalar can be reused in any text field, whatever field it was first written in.
  EXPECT_EQ(r->Applications[0].Name, "Europe/Paris");
  // The alias replays what was written; each copy is normalised on its own.
  EXPECT_EQ(r->Applications[0].Libraries, (std::vector<std::string>{"ORDLIB", "INVLIB"}));
  EXPECT_EQ(r->ServiceProfiles[0].Purpose, "DEPLOY");

  // A replayed mapping is a second, identical person.
  EXPECT_EQ(errorOf(R"(system_timezone: UTC
production_libraries: [A]
applications: [{name: X, libraries: [A]}]
people:
  - &joe {name: Joe, profiles: [DEVJOE]}
  - *joe
)"),
            "person name empty or duplicate");

  // A later anchor of the same name wins from there on.
  auto redefined = ParseConfig(R"(system_timezone: UTC
production_libraries: [&l A, &l B]
applications: [{name: X, libraries: [*l, A]}]
)");
  // Both list entries carry the anchor l. Had the first one held, the application's libraries
  // would be A and A.
  ASSERT_TRUE(redefined) << redefined.error();
  EXPECT_EQ(redefined->Applications[0].Libraries, (std::vector<std::string>{"B", "A"}));
}

TEST(YamlReading, ErrorInsideAliasNamesTheAliasLine) {
  EXPECT_EQ(errorOf("production_libraries: &l [A]\n\nsystem_timezone: *l\n"),
            "config: line 3: cannot read a sequence into text field system_timezone");
}

TEST(YamlReading, AliasBombFailsFast) {
  std::string yaml = "lol: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
  for (char c = 'b'; c <= 'i'; ++c) {
    yaml += std::string("l") + c + ": &" + c + " [";
    // Each entry refers to the letter before, giving "lb: &b [*a, *a, ...]" for the first pass.
    // The cast is needed because c - 1 is an int, which cannot be appended to a string as a
    // character.
    for (int i = 0; i < 10; ++i) yaml += std::string(i ? ", *" : "*") + static_cast<char>(c - 1);
    yaml += "]\n";
  }
  // Counted when the aliases are read, before any key is looked at: the
  // sixth level (line 6) passes a million replayed events.
  EXPECT_EQ(errorOf(yaml), "config: line 6: alias expansion exceeds limit");
}

TEST(YamlReading, QuadraticAliasUseIsBounded) {
  // Valid shapes all the way, so that only the bound stops the replay.
  std::string yaml = "system_timezone: UTC\nproduction_libraries: &l [";
  // With the last entry added below, the list has 2,001 texts. A thousand aliases of it would
  // replay about two million, twice the limit, although no alias is nested in another.
  for (int i = 0; i < 2000; ++i) yaml += "A, ";
  yaml += "A]\napplications:\n";
  for (int i = 0; i < 1000; ++i) yaml += "  - {name: X, libraries: *l}\n";
  const std::string err = errorOf(yaml);
  // Only the end of the message is compared, since the line depends on which application's alias
  // crosses the limit.
  EXPECT_EQ(err.substr(err.find(": alias")), ": alias expansion exceeds limit") << err;
}

TEST(YamlReading, DeepNestingIsBounded) {
  // Every bracket is closed, so the depth is the only fault the parser could report before looking
  // at shapes.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']') + "\n";
  EXPECT_EQ(errorOf(deep), "config: line 1: nesting deeper than 1000 levels");
  std::string deepMap = "people:\n  ";
  // Mappings count towards the depth as sequences do. A mapping is also the wrong shape for
  // people, but the depth must be reported first.
  for (int i = 0; i < 5000; ++i) deepMap += "{a: ";
  deepMap += "b" + std::string(5000, '}') + "\n";
  EXPECT_EQ(errorOf(deepMap), "config: line 2: nesting deeper than 1000 levels");
  // Just inside the bound the reader goes on to the shape check.
  const std::string fits = std::string(1000, '[') + std::string(1000, ']') + "\n";
  // Exactly 1,000 levels are allowed. The error expected here is about the outermost list, which
  // shows that the whole input got past the depth check.
  EXPECT_EQ(errorOf(fits), "config: line 1: cannot read a sequence into the configuration (a mapping)");
}

}  // namespace
}  // namespace tallowmere::audit
