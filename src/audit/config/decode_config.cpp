/*
 * Turns the flat event stream of a YAML document into a Config by recursive descent, in a single
 * pass. One cursor is shared by all the readers, and each reader is handed the event that opens
 * its value and must consume everything up to the matching end event. Generic readers for mappings
 * and sequences do the walking and call back for each value, while small per-record functions say
 * which field a key fills. Unknown keys, repeated keys and values of the wrong shape stop the
 * decoding with the line number; whether the values make sense is not judged here.
 */
#include "audit/config/decode_config.h"

#include <fmt/format.h>

#include <array>
#include <bitset>
#include <string_view>

#include "base/quote.h"

namespace tallowmere::audit::config {

namespace {

using Kind = YamlEvent::Kind;

// What a wrong value is, for messages: text is shown quoted so that a value
// with line breaks or control characters cannot break the one-line report.
std::string describe(const YamlEvent& ev) {
  switch (ev.kind) {
    case Kind::Scalar:
    case Kind::Null:
      return "text " + base::Quote(ev.value);
    case Kind::SequenceStart:
      return "a sequence";
    case Kind::MappingStart:
      return "a mapping";
    default:
      return "the end of a collection";
  }
}

// Returns a bare error, which converts both to the Status of the inner readers and to the Result
// of Run.
base::Error wrongShape(int line, const YamlEvent& ev, std::string_view into) {
  return base::Fail(fmt::format("line {}: cannot read {} into {}", line, describe(ev), into));
}

// Keys of one kind of mapping, by position; the handler receives the
// position of the key it is given.
template <std::size_t N>
using Keys = std::array<std::string_view, N>;

// The order is part of the logic: a key's position here is the case number in Run's switch.
// Swapping two entries without swapping their cases would still compile but fill the wrong fields.
// The same holds for the key lists below and the functions that use them.
constexpr Keys<6> kTopKeys{"system_timezone", "production_libraries", "applications",
                           "people",          "service_profiles",     "source_mapping"};
constexpr Keys<2> kApplicationKeys{"name", "libraries"};
constexpr Keys<4> kPersonKeys{"name", "profiles", "emails", "roles"};
constexpr Keys<2> kServiceProfileKeys{"profile", "purpose"};
constexpr Keys<1> kMappingRuleKeys{"pattern"};

// Holds only the cursor, which moves forward and is never rewound, so an instance can decode its
// document once.
class Decoder {
 public:
  explicit Decoder(const YamlDocument& doc) : cursor_(doc) {}

  base::Result<Config> Run() {
    // A key missing from the document leaves its field as Config's own default, because nothing
    // requires a key to be present.
    Config cfg;
    int line = 0;
    const YamlEvent& root = cursor_.Next(line);
    // A document that is only a null (a bare "---" or "~") holds no settings.
    if (root.kind == Kind::Null) return cfg;
    if (root.kind != Kind::MappingStart) return wrongShape(line, root, "the configuration (a mapping)");
    auto read = readMapping(kTopKeys, "the configuration", [&](std::size_t key, const YamlEvent& ev, int at) {
      switch (key) {
        case 0:
          return readText(ev, at, "system_timezone", cfg.SystemTimezone);
        case 1:
          return readTextList(ev, at, "production_libraries", cfg.ProductionLibraries);
        case 2:
          return readRecords(ev, at, "applications", cfg.Applications,
                             [&](Application& a) { return readApplication(a); });
        case 3:
          return readRecords(ev, at, "people", cfg.People, [&](Person& p) { return readPerson(p); });
        case 4:
          return readRecords(ev, at, "service_profiles", cfg.ServiceProfiles,
                             [&](ServiceProfile& s) { return readServiceProfile(s); });
        // Reached only for position 5, since readMapping passes on no position outside the key
        // list.
        default:
          return readRecords(ev, at, "source_mapping", cfg.SourceMapping,
                             [&](SourceMapping& m) { return readMappingRule(m); });
      }
    });
    if (!read) return std::move(read).takeError();
    return cfg;
  }

 private:
  base::Status readApplication(Application& app) {
    return readMapping(kApplicationKeys, "an application", [&](std::size_t key, const YamlEvent& ev, int line) {
      return key == 0 ? readText(ev, line, "name in an application", app.Name)
                      : readTextList(ev, line, "libraries in an application", app.Libraries);
    });
  }

  base::Status readPerson(Person& person) {
    return readMapping(kPersonKeys, "a person", [&](std::size_t key, const YamlEvent& ev, int line) {
      switch (key) {
        case 0:
          return readText(ev, line, "name in a person", person.Name);
        case 1:
          return readTextList(ev, line, "profiles in a person", person.Profiles);
        case 2:
          return readTextList(ev, line, "emails in a person", person.Emails);
        default:
          return readTextList(ev, line, "roles in a person", person.Roles);
      }
    });
  }

  base::Status readServiceProfile(ServiceProfile& sp) {
    return readMapping(kServiceProfileKeys, "a service profile", [&](std::size_t key, const YamlEvent& ev, int line) {
      return key == 0 ? readText(ev, line, "profile in a service profile", sp.Profile)
                      : readText(ev, line, "purpose in a service profile", sp.Purpose);
    });
  }

  base::Status readMappingRule(SourceMapping& rule) {
    // The position is ignored because this mapping has a single key, so it can only be 0.
    return readMapping(kMappingRuleKeys, "a source mapping rule", [&](std::size_t, const YamlEvent& ev, int line) {
      return readText(ev, line, "pattern in a source mapping rule", rule.Pattern);
    });
  }

  // Needs no cursor, and so is static: text is one event, already taken by the caller. A null
  // gives empty text, and other scalars are stored as their text with no conversion.
  static base::Status readText(const YamlEvent& ev, int line, std::string_view field, std::string& out) {
    if (ev.kind == Kind::Null) {
      out.clear();
      return {};
    }
    if (ev.kind != Kind::Scalar) return wrongShape(line, ev, fmt::format("text field {}", field));
    out = ev.value;
    return {};
  }

  base::Status readTextList(const YamlEvent& ev, int line, std::string_view field, std::vector<std::string>& out) {
    out.clear();
    return readSequence(ev, line, field, [&](const YamlEvent& item, int at) -> base::Status {
      if (item.kind != Kind::Scalar && item.kind != Kind::Null) {
        return wrongShape(at, item, fmt::format("an entry of list field {} (text)", field));
      }
      // A null entry is kept as empty text and not skipped, so that later checks see it; as a
      // role, for example, it is then refused as unknown.
      out.push_back(item.kind == Kind::Scalar ? item.value : std::string());
      return {};
    });
  }

  // A list of mappings, each read by readEntry once its start event has been
  // taken; a null entry is a record with every field empty.
  template <class T, class ReadEntry>
  base::Status readRecords(const YamlEvent& ev, int line, std::string_view field, std::vector<T>& out,
                           ReadEntry readEntry) {
    out.clear();
    return readSequence(ev, line, field, [&](const YamlEvent& item, int at) -> base::Status {
      // The record is appended first and filled in place. The reference stays valid because the
      // list does not grow again until this entry has been read.
      T& record = out.emplace_back();
      if (item.kind == Kind::Null) return {};
      if (item.kind != Kind::MappingStart) {
        return wrongShape(at, item, fmt::format("an entry of list field {} (a mapping)", field));
      }
      // The entry's reader consumes events through the mapping's end, which leaves the cursor at
      // the next entry or at the end of the list.
      return readEntry(record);
    });
  }

  // A null list or the entries of a sequence, each given with its line.
  template <class OnEntry>
  base::Status readSequence(const YamlEvent& ev, int line, std::string_view field, OnEntry onEntry) {
    if (ev.kind == Kind::Null) return {};
    if (ev.kind != Kind::SequenceStart) return wrongShape(line, ev, fmt::format("list field {}", field));
    for (;;) {
      int at = 0;
      const YamlEvent& item = cursor_.Next(at);
      // This end belongs to this sequence: a nested collection has either been consumed whole by
      // onEntry or ended the decoding with an error.
      if (item.kind == Kind::SequenceEnd) return {};
      if (auto read = onEntry(item, at); !read) return read;
    }
  }

  // Reads the rest of a mapping whose start event has been taken.
  template <std::size_t N, class OnValue>
  base::Status readMapping(const Keys<N>& keys, std::string_view what, OnValue onValue) {
    // One bit per known key, fresh for each mapping, so two people may both have a name but one
    // person cannot have it twice.
    std::bitset<N> seen;
    for (;;) {
      int line = 0;
      const YamlEvent& key = cursor_.Next(line);
      if (key.kind == Kind::MappingEnd) return {};
      // A null key passes this test and is looked up by its text, so it is reported below as an
      // unknown key and not as a wrong shape.
      if (key.kind != Kind::Scalar && key.kind != Kind::Null) {
        return wrongShape(line, key, fmt::format("a key in {}", what));
      }
      std::size_t index = 0;
      while (index < N && keys[index] != key.value) ++index;
      // Keys must match exactly, case included. Refusing unknown ones keeps a misspelt key from
      // being silently ignored.
      if (index == N) return base::Fail(fmt::format("line {}: unknown key {} in {}", line, base::Quote(key.value), what));
      if (seen.test(index)) {
        return base::Fail(fmt::format("line {}: key {} already set in {}", line, base::Quote(key.value), what));
      }
      seen.set(index);
      int valueLine = 0;
      const YamlEvent& value = cursor_.Next(valueLine);
      // For an application with name A and libraries [X], position 0 arrives with the scalar A,
      // then position 1 with a sequence start. readTextList consumes X and the sequence end, so
      // the next event read here is the mapping's end.
      if (auto read = onValue(index, value, valueLine); !read) return read;
    }
  }

  YamlCursor cursor_;
};

}  // namespace

base::Result<Config> DecodeConfig(const YamlDocument& doc) {
  // With no events there is no root to ask the cursor for. The result is a default Config, the
  // same as for a document holding only a null.
  if (doc.events.empty()) return Config{};
  return Decoder(doc).Run();
}

}  // namespace tallowmere::audit::config
