#include "base/compact_string_pool.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "base/text.h"

namespace tallowmere::base {

CompactStringPool::CompactStringPool(std::uint32_t lendLimit) : lendLimit_(std::clamp(lendLimit, 1u, kLendLimit)) {}

CompactStringPool::~CompactStringPool() {
  for (const Slot& slot : slots_) {
    if (slot.word != 0) settle(slot);
  }
  leaveSlab();
}

CompactString CompactStringPool::Unique(std::string_view text) {
  if (text.size() <= CompactString::kInlineCapacity) return CompactString(text);
  using Block = CompactString::Block;
  const std::size_t bytes = (sizeof(Block) + text.size() + CompactString::kSlabOffset + 7) & ~std::size_t{7};
  // A text this long is rare enough for an allocation of its own.
  constexpr std::size_t kMost = (CompactString::kSlabBytes - CompactString::kSlabHeader) / 8;
  if (bytes > kMost) return CompactString(text);
  if (slab_ == nullptr || slabUsed_ + bytes > CompactString::kSlabBytes) {
    leaveSlab();
    void* raw = ::operator new(CompactString::kSlabBytes);
    slab_ = new (raw) CompactString::Slab{{kShare}};
    slabUsed_ = CompactString::kSlabHeader;
    slabCarved_ = 0;
  }
  char* at = reinterpret_cast<char*>(slab_) + slabUsed_;
  slabUsed_ += bytes;
  ++slabCarved_;
  new (at) Block{{1}, static_cast<std::uint32_t>(text.size()) | CompactString::kInSlab};
  std::memcpy(at + sizeof(Block), text.data(), text.size());
  const auto offset = static_cast<std::uint16_t>(at - reinterpret_cast<char*>(slab_));
  std::memcpy(at + sizeof(Block) + text.size(), &offset, sizeof offset);
  return CompactString::adopt(reinterpret_cast<std::uintptr_t>(at));
}

// Trades the pool's share for the blocks carved, as settle does for a block;
// with every block already gone, the slab goes now.
void CompactStringPool::leaveSlab() noexcept {
  if (slab_ == nullptr) return;
  CompactString::releaseSlab(std::exchange(slab_, nullptr), kShare - slabCarved_);
}

CompactString CompactStringPool::Get(std::string_view text) {
  if (text.size() <= CompactString::kInlineCapacity) return CompactString(text);
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const Key key = keyOf(text);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hashOf(text, key)) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.word == 0) {
      slot.word = newBlock(text);
      slot.first = key.first;
      slot.last = key.last;
      slot.size = key.size;
      ++size_;
      return lend(slot, text);
    }
    if (holds(slot, text, key)) return lend(slot, text);
  }
}

CompactString CompactStringPool::GetUpper(std::string_view text) {
  // The names of an extract are short and ASCII: mapped on the stack.
  char ascii[kKeyBytes];
  if (text.size() <= sizeof ascii) {
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (static_cast<unsigned char>(c) >= 0x80) break;
      ascii[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (i == text.size()) return Get(std::string_view(ascii, i));
  }
  ToUpperInto(upper_, text);
  return Get(upper_);
}

void CompactStringPool::Prefetch(std::string_view text) const noexcept {
  if (text.size() <= CompactString::kInlineCapacity || text.size() > kKeyBytes || slots_.empty()) return;
  const std::size_t i = static_cast<std::size_t>(hashOf(text, keyOf(text))) & (slots_.size() - 1);
  __builtin_prefetch(&slots_[i]);
}

CompactStringPool::Key CompactStringPool::keyOf(std::string_view text) noexcept {
  Key key;
  if (text.size() > kKeyBytes) return key;
  std::memcpy(&key.first, text.data(), sizeof key.first);
  std::memcpy(&key.last, text.data() + text.size() - sizeof key.last, sizeof key.last);
  key.size = static_cast<std::uint32_t>(text.size());
  return key;
}

// Every text here is longer than the inline form; those of up to sixteen
// bytes are hashed from their key, without a call.
std::uint64_t CompactStringPool::hashOf(std::string_view text, const Key& key) noexcept {
  if (key.size == 0) return std::hash<std::string_view>{}(text);
  std::uint64_t h = (key.first * 0x9e3779b97f4a7c15ULL) ^ std::rotl(key.last, 29) ^ key.size;
  h *= 0xff51afd7ed558ccdULL;
  return h ^ (h >> 32);
}

bool CompactStringPool::holds(const Slot& slot, std::string_view text, const Key& key) noexcept {
  if (slot.size != key.size) return false;
  if (key.size != 0) return slot.first == key.first && slot.last == key.last;
  return CompactString::blockView(reinterpret_cast<const CompactString::Block*>(slot.word)) == text;
}

std::uintptr_t CompactStringPool::newBlock(std::string_view text) {
  const std::uintptr_t word = CompactString::allocate(text);
  // Nobody else holds the block yet.
  reinterpret_cast<CompactString::Block*>(word)->refs.store(kShare, std::memory_order_relaxed);
  return word;
}

CompactString CompactStringPool::lend(Slot& slot, std::string_view text) {
  if (slot.lent == lendLimit_) {
    settle(slot);
    slot.word = newBlock(text);
    slot.lent = 0;
  }
  ++slot.lent;
  return CompactString::adopt(slot.word);
}

// The block's count is the pool's share plus copies made minus copies gone;
// trading the share for the copies lent leaves the copies alive. Every lent
// copy can die before this (lent < share), so the count never reaches zero
// while the pool still holds it.
void CompactStringPool::settle(const Slot& slot) noexcept {
  auto* block = reinterpret_cast<CompactString::Block*>(slot.word);
  const std::uint32_t delta = slot.lent - kShare;  // modulo 2^32
  if (block->refs.fetch_add(delta, std::memory_order_acq_rel) + delta == 0) CompactString::destroy(block);
}

void CompactStringPool::grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 256 : slots_.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.word == 0) continue;
    // Only a text longer than its key needs its block read.
    const std::string_view text =
        s.size != 0 ? std::string_view() : CompactString::blockView(reinterpret_cast<const CompactString::Block*>(s.word));
    std::size_t i = static_cast<std::size_t>(hashOf(text, Key{s.first, s.last, s.size})) & mask;
    while (slots_[i].word != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace tallowmere::base
