#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/compact_string.h"

namespace tallowmere::base {

// One shared CompactString per distinct text, for a reader that meets the
// same texts over and over: the thousands of events that name one object,
// job, system or receiver then share one block instead of each holding a
// copy. Texts short enough to live inline are not looked up.
//
// The copies it hands out are not counted one by one: an atomic increment is
// a full memory barrier, and one per text per row made reading a large
// extract about a sixth slower. Instead the pool holds a large fixed share
// of each of its blocks and counts what it lends in its own table; when the
// pool goes, each block's count is corrected once by the copies lent.
// Meanwhile the copies are ordinary CompactStrings: they may be copied,
// destroyed, die before the pool or outlive it. One thread uses a pool at a
// time.
class CompactStringPool {
 public:
  CompactStringPool() = default;
  // A block lends at most lendLimit copies before the pool starts a fresh
  // block for its text, which keeps the pool's share ahead of them. Smaller
  // than the default only in tests.
  explicit CompactStringPool(std::uint32_t lendLimit);
  CompactStringPool(const CompactStringPool&) = delete;
  CompactStringPool& operator=(const CompactStringPool&) = delete;
  ~CompactStringPool();

  CompactString Get(std::string_view text);
  // The text upper-cased by the simple case mapping, then pooled.
  CompactString GetUpper(std::string_view text);

  // A text that seldom repeats (a sequence number, an address), not looked
  // up: its block is carved from a slab after the one before, which spares
  // an allocation per text and most of an allocation's overhead. The slab is
  // freed when its last text goes, before the pool or after it.
  CompactString Unique(std::string_view text);

  // Starts loading the table's place for text, for a Get of the same text a
  // little later: a large table is read at random, and the reader can check
  // its row meanwhile. Only a hint; texts longer than kKeyBytes are skipped.
  void Prefetch(std::string_view text) const noexcept;

 private:
  // Texts of up to kKeyBytes are also kept in the slot, as their first and
  // last eight bytes (which overlap for shorter texts and, with the size,
  // give the whole text), so that finding one reads only the table and
  // compares two words: a large table is read at random, and a second read
  // into the block would double the cache misses of each look-up.
  static constexpr std::size_t kKeyBytes = 16;
  struct Key {
    std::uint64_t first = 0, last = 0;
    std::uint32_t size = 0;  // of the text, or 0 for a text longer than kKeyBytes
  };
  struct Slot {
    std::uintptr_t word = 0;  // a block, or 0 while unused
    std::uint64_t first = 0, last = 0;
    std::uint32_t size = 0;
    std::uint32_t lent = 0;
  };
  static_assert(sizeof(Slot) == 32);

  static constexpr std::uint32_t kShare = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kLendLimit = kShare / 2;

  static Key keyOf(std::string_view text) noexcept;
  static std::uint64_t hashOf(std::string_view text, const Key& key) noexcept;
  static bool holds(const Slot& slot, std::string_view text, const Key& key) noexcept;
  static std::uintptr_t newBlock(std::string_view text);
  CompactString lend(Slot& slot, std::string_view text);
  static void settle(const Slot& slot) noexcept;
  void grow();

  // The slab Unique carves from, its bytes used and its blocks carved. The
  // slab's count holds kShare for the pool until the pool moves on, as a
  // block's does for its lent copies.
  CompactString::Slab* slab_ = nullptr;
  std::size_t slabUsed_ = 0;
  std::uint32_t slabCarved_ = 0;
  void leaveSlab() noexcept;

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::uint32_t lendLimit_ = kLendLimit;
  std::string upper_;  // reused for case mapping
};

}  // namespace tallowmere::base
