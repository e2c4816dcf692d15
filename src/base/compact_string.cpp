#include "base/compact_string.h"

#include <new>
#include <ostream>

namespace tallowmere::base {

namespace {

// Far below where the 32-bit count would wrap, so that copies racing past
// the check on other threads cannot reach it either.
constexpr std::uint32_t kMaxShares = std::uint32_t{1} << 31;

}  // namespace

std::uintptr_t CompactString::allocate(std::string_view text) {
  const bool isLong = text.size() >= kLongSize;
  const std::size_t header = sizeof(Block) + (isLong ? sizeof(std::uint64_t) : 0);
  char* raw = static_cast<char*>(::operator new(header + text.size()));
  new (raw) Block{{1}, isLong ? kLongSize : static_cast<std::uint32_t>(text.size())};
  if (isLong) {
    const std::uint64_t size = text.size();
    std::memcpy(raw + sizeof(Block), &size, sizeof size);
  }
  std::memcpy(raw + header, text.data(), text.size());
  return reinterpret_cast<std::uintptr_t>(raw);
}

std::string_view CompactString::longView(const Block* b) noexcept {
  const char* after = b->text();
  std::uint64_t size = 0;
  std::memcpy(&size, after, sizeof size);
  return {after + sizeof size, static_cast<std::size_t>(size)};
}

void CompactString::retain() {
  Block* b = block();
  // A billion live copies of one text are not expected (a pool's share
  // counts as another billion); past that, a copy gets a block of its own
  // rather than risk the count wrapping.
  if (b->refs.load(std::memory_order_relaxed) >= kMaxShares) {
    word_ = allocate(view());
    return;
  }
  b->refs.fetch_add(1, std::memory_order_relaxed);
}

void CompactString::release() noexcept {
  Block* b = block();
  if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(b);
}

void CompactString::destroy(Block* b) noexcept {
  const bool inSlab = (b->size & kInSlab) != 0;
  b->~Block();
  if (inSlab) {
    releaseSlab(slabOf(b), 1);
    return;
  }
  ::operator delete(b);
}

CompactString::Slab* CompactString::slabOf(const Block* b) noexcept {
  std::uint16_t offset = 0;
  std::memcpy(&offset, b->text() + (b->size & ~kInSlab), sizeof offset);
  return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(b) - offset);
}

void CompactString::releaseSlab(Slab* s, std::uint32_t count) noexcept {
  if (s->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
    s->~Slab();
    ::operator delete(s);
  }
}

std::ostream& operator<<(std::ostream& out, const CompactString& s) { return out << s.view(); }

}  // namespace tallowmere::base
