/*
 * Detects repeated event references, cheaply while they arrive in rising order. Until then only
 * the largest sequence per library and name is kept; the first reference not above it moves
 * everything into an open-addressing hash table of indexes into events_. Earlier events must
 * therefore already stand in events_ at the indexes given to Insert.
 */
#include "audit/ingest/event_refs.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "audit/joined_text.h"

namespace tallowmere::audit {

std::uint64_t EventRefSet::hashOf(std::string_view library, std::string_view name, std::string_view sequence) {
  text_.clear();
  text_.append(library).append("/").append(name).append("/").append(sequence);
  std::uint64_t h = std::hash<std::string_view>{}(text_);
  h ^= h >> 33;  // spread the bits that the mask keeps
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

bool EventRefSet::sameAs(const Ref& ref, std::size_t index) const {
  const AuditEvent& e = events_[index];
  return compareJoined(eventRefPieces(ref.library, ref.name, ref.sequence),
                       eventRefPieces(e.ReceiverLibrary, e.ReceiverName, e.Sequence)) == 0;
}

std::string& EventRefSet::largestOf(const Ref& ref) {
  // Runs of one receiver skip the map lookup. Insert's clear of largest_ leaves this pointer
  // stale, but slots_ is filled from then on and this method is not called again.
  if (lastLargest_ != nullptr && ref.library == lastLibrary_ && ref.name == lastName_) return *lastLargest_;
  text_.clear();
  text_.append(ref.library).append("/").append(ref.name);
  lastLargest_ = &largest_[text_];
  lastLibrary_ = ref.library;
  lastName_ = ref.name;
  return *lastLargest_;
}

bool EventRefSet::Insert(const Ref& ref, std::size_t index) {
  if (slots_.empty()) {
    std::string& largest = largestOf(ref);
    // Length goes first, so "10" ranks above "9". A sequence strictly above the largest cannot
    // equal an earlier one, so no lookup is needed.
    if (ref.sequence.size() > largest.size() || (ref.sequence.size() == largest.size() && ref.sequence > largest)) {
      largest = ref.sequence;
      return true;
    }
    // Out of order: from here on every reference is looked up, those before
    // included.
    largest_.clear();
    // The size stays a power of two, as the masks require: with 100 expected, 202 slots are wanted
    // and 256 are made.
    std::size_t want = 64;
    while (want < 2 * (std::max(expected_, index) + 1)) want *= 2;
    rehash(want);
    // These were each accepted as new, so they are placed without comparing.
    for (std::size_t i = 0; i < index; ++i) {
      const AuditEvent& e = events_[i];
      place(Slot{hashOf(e.ReceiverLibrary, e.ReceiverName, e.Sequence), i});
    }
    size_ = index;
  }
  return insertHashed(ref, index);
}

bool EventRefSet::insertHashed(const Ref& ref, std::size_t index) {
  // At most half the slots are filled, so probing always meets an empty one: entry 33 grows 64
  // slots to 128.
  if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
  const std::uint64_t h = hashOf(ref.library, ref.name, ref.sequence);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(h) & mask;
  for (; slots_[i].index != kEmpty; i = (i + 1) & mask) {
    if (slots_[i].hash == h && sameAs(ref, slots_[i].index)) return false;
  }
  slots_[i] = Slot{h, index};
  ++size_;
  return true;
}

void EventRefSet::rehash(std::size_t size) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
  for (const Slot& s : old) {
    if (s.index != kEmpty) place(s);
  }
}

// Neither looks for duplicates nor changes size_; callers see to both.
void EventRefSet::place(const Slot& s) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(s.hash) & mask;
  while (slots_[i].index != kEmpty) i = (i + 1) & mask;
  slots_[i] = s;
}

}  // namespace tallowmere::audit
