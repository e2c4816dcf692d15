#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/joined_text.h"

namespace tallowmere::audit {

// FNV-1a with a final mix, over the pieces in turn: the hash of the text
// they make together, which is not built. The keys hashed are short names.
template <typename... Pieces>
std::uint64_t hashText(const Pieces&... pieces) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const std::string_view piece : {std::string_view(pieces)...}) {
    for (const char c : piece) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  h ^= h >> 33;  // spread the high bits into the ones the mask keeps
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

// An exact-match table from text to value, for the few names of a
// configuration and the source objects of a history, which every change is
// looked up by: open addressing over one array of small slots, so a lookup
// costs a short hash and, on a hit, one comparison, with no node to chase.
template <typename V>
class TextTable {
 public:
  // The value of `key`, added default-made when absent.
  V& operator[](std::string_view key) {
    if ((keys_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::uint64_t h = hashText(key);
    std::size_t i = static_cast<std::size_t>(h) & (slots_.size() - 1);
    for (; slots_[i].index != kEmpty; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].hash == h && keys_[slots_[i].index] == key) return values_[slots_[i].index];
    }
    slots_[i] = Slot{h, static_cast<std::uint32_t>(keys_.size())};
    keys_.emplace_back(key);
    return values_.emplace_back();
  }

  // The value of the key the pieces make one after another (which is not
  // built); null when absent.
  template <typename... Pieces>
  const V* find(const Pieces&... pieces) const {
    if (slots_.empty()) return nullptr;
    const std::uint64_t h = hashText(pieces...);
    for (std::size_t i = static_cast<std::size_t>(h) & (slots_.size() - 1); slots_[i].index != kEmpty;
         i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].hash == h && isJoined(keys_[slots_[i].index], pieces...)) return &values_[slots_[i].index];
    }
    return nullptr;
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t index = kEmpty;
  };
  static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);

  void rehash(std::size_t size) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    for (const Slot& s : old) {
      if (s.index == kEmpty) continue;
      std::size_t i = static_cast<std::size_t>(s.hash) & (size - 1);
      while (slots_[i].index != kEmpty) i = (i + 1) & (size - 1);
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::string> keys_;
  std::vector<V> values_;
};

}  // namespace tallowmere::audit
