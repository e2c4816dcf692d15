#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// The references of the events read so far. It stores only indexes into the
// extract's event list and compares the full reference text
// (library "/" name "/" sequence) against those events, so a million events
// cost a few bytes each rather than a string apiece.
class EventRefSet {
 public:
  explicit EventRefSet(const std::vector<AuditEvent>& events) : events_(events) {}

  struct Ref {
    std::string_view library;
    std::string_view name;
    std::string_view sequence;
  };

  // Sizes the table for this many events at once: growing it rehashes every
  // reference held, each a miss in a large table.
  void Reserve(std::size_t events);

  // Adds the reference of events[index] unless an earlier event has the same
  // reference text; false then. The event may be appended after the call, as
  // long as nothing is looked up before it is.
  bool Insert(const Ref& ref, std::size_t index) { return Insert(ref, Prepare(ref), index); }

  // The same in two steps: Prepare hashes the reference and starts loading
  // its place in the table, so that a caller can do other work while the
  // (large, randomly probed) table is read from memory; Insert then takes
  // that hash.
  std::uint64_t Prepare(const Ref& ref);
  bool Insert(const Ref& ref, std::uint64_t hash, std::size_t index);

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t index = kEmpty;
  };
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

  std::uint64_t hashOf(const Ref& ref);
  bool sameAs(const Ref& ref, std::size_t index) const;
  void grow();
  void rehash(std::size_t size);  // size a power of two

  const std::vector<AuditEvent>& events_;
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::string text_;  // reused for hashing the reference text
};

}  // namespace tallowmere::audit
