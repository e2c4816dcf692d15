#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// The references of the events read so far. Extracts list each receiver's
// entries in ascending order, so while they do, a new reference is known to
// be unseen from its receiver's largest sequence alone, and nothing is kept
// per event. The first sequence that is not above its receiver's largest
// turns the set into a hash table of every event read so far, which stores
// only indexes into the extract's event list and compares the full reference
// text (library "/" name "/" sequence) against those events, so a million
// events cost a few bytes each rather than a string apiece.
class EventRefSet {
 public:
  explicit EventRefSet(const std::vector<AuditEvent>& events) : events_(events) {}

  // library and name are not empty and sequence is decimal digits, so the
  // last solidus of the reference text comes before the sequence.
  struct Ref {
    std::string_view library;
    std::string_view name;
    std::string_view sequence;
  };

  // How many events to size the hash table for, should it be needed:
  // growing it rehashes every reference held, each a miss in a large table.
  void Reserve(std::size_t events) { expected_ = events; }

  // Adds the reference of events[index] unless an earlier event has the same
  // reference text; false then. index is the number of events before it:
  // the event is there already, or appended after the call, before the
  // next.
  bool Insert(const Ref& ref, std::size_t index);

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t index = kEmpty;
  };
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

  // The largest sequence of the receiver, by length and then by bytes: any
  // strict order of the texts would do, and this one is numeric order for
  // sequences of the same length.
  std::string& largestOf(const Ref& ref);
  bool insertHashed(const Ref& ref, std::size_t index);
  std::uint64_t hashOf(std::string_view library, std::string_view name, std::string_view sequence);
  bool sameAs(const Ref& ref, std::size_t index) const;
  void rehash(std::size_t size);  // size a power of two
  void place(const Slot& s);       // into the first free slot from its hash on

  const std::vector<AuditEvent>& events_;
  // Until the first sequence out of order: per receiver text (library "/"
  // name), its largest sequence; the last receiver's parts and entry are
  // kept, since an extract lists a receiver's entries together.
  std::unordered_map<std::string, std::string> largest_;
  std::string lastLibrary_, lastName_;
  std::string* lastLargest_ = nullptr;
  std::size_t expected_ = 0;
  // Empty until the first sequence out of order; from then on every
  // reference is looked up here.
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::string text_;  // reused for building texts
};

}  // namespace tallowmere::audit
