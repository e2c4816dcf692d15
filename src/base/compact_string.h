#pragma once

#include <atomic>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace tallowmere::base {

static_assert(std::endian::native == std::endian::little, "the inline form keeps its tag in the lowest byte");
static_assert(sizeof(std::uintptr_t) == 8, "the inline form holds seven bytes");

// An immutable string in one machine word, for the many small texts of the
// audit records: a million events hold seventeen texts each, and at 32 bytes
// a std::string the records alone outgrow the extract they came from.
//
// Up to seven bytes live in the word itself: the lowest byte is
// (size << 1) | 1, the next seven hold the text. Longer texts live in a
// reference-counted block that copies share, so one block can serve every
// event that names the same object or job (see the extract's string pool).
// A block is allocated on its own, or carved with others from a slab (the
// pool's texts that seldom repeat), which is freed with its last block.
// The empty string is the zero word.
class CompactString {
 public:
  static constexpr std::size_t kInlineCapacity = 7;

  CompactString() noexcept = default;
  CompactString(std::string_view text) {  // NOLINT: a drop-in for std::string fields
    if (text.empty()) return;
    if (text.size() > kInlineCapacity) {
      word_ = allocate(text);
      return;
    }
    std::uintptr_t word = (text.size() << 1) | 1;
    std::memcpy(reinterpret_cast<char*>(&word) + 1, text.data(), text.size());
    word_ = word;
  }
  CompactString(const char* text) : CompactString(std::string_view(text)) {}
  CompactString(const std::string& text) : CompactString(std::string_view(text)) {}

  CompactString(const CompactString& other) : word_(other.word_) {
    if (shared()) retain();
  }
  CompactString(CompactString&& other) noexcept : word_(std::exchange(other.word_, 0)) {}
  CompactString& operator=(const CompactString& other) {
    CompactString copy(other);
    std::swap(word_, copy.word_);
    return *this;
  }
  CompactString& operator=(CompactString&& other) noexcept {
    CompactString gone(std::move(other));
    std::swap(word_, gone.word_);
    return *this;
  }
  ~CompactString() {
    if (shared()) release();
  }

  std::string_view view() const noexcept {
    if (isInline()) return {inlineData(), static_cast<std::size_t>((word_ & 0xff) >> 1)};
    if (word_ == 0) return {};
    return blockView(block());
  }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  bool empty() const noexcept { return word_ == 0; }
  std::size_t size() const noexcept { return view().size(); }
  const char* data() const noexcept { return view().data(); }

  // Whether the text lives in a shared block (for tests and the pool).
  bool shared() const noexcept { return !isInline() && word_ != 0; }

  friend bool operator==(const CompactString& a, const CompactString& b) noexcept {
    return a.word_ == b.word_ || a.view() == b.view();
  }
  friend bool operator==(const CompactString& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactString& a, const char* b) noexcept { return a.view() == b; }
  friend bool operator==(const CompactString& a, const std::string& b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const CompactString& a, const CompactString& b) noexcept {
    return a.view() <=> b.view();
  }

  friend std::string operator+(const CompactString& a, std::string_view b) { return a.str().append(b); }
  friend std::string operator+(std::string a, const CompactString& b) { return std::move(a.append(b.view())); }

 private:
  // Followed by the text's bytes, with no terminating NUL. Eight bytes of
  // header keep a ten-character IBM i name in the allocator's smallest
  // chunk; a text of 2 GiB or more has size kLongSize and its real size in
  // the eight bytes after the header, before the text. The size's top bit
  // (kInSlab) marks a block carved from a slab.
  struct Block {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    const char* text() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  };
  static_assert(sizeof(Block) == 8);
  static constexpr std::uint32_t kInSlab = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kLongSize = kInSlab - 1;

  // kSlabBytes, beginning with the count of its blocks still alive (plus the
  // share of the pool that carves it, see CompactStringPool::Unique). A
  // block carved from it keeps its distance from the slab's start in the
  // two bytes after its text (kSlabOffset), read only when it dies. The slab
  // is an ordinary allocation rather than one aligned to its own size (from
  // which a block would find it by its address alone): the allocator keeps
  // its header in front of each block, so aligned slabs in a row left a
  // free gap of almost a slab before each, which only small blocks could
  // take; at a million events, 33 MB of holes beside 33 MB of slabs.
  struct Slab {
    std::atomic<std::uint32_t> live;
  };
  static constexpr std::size_t kSlabBytes = std::size_t{64} << 10;
  static constexpr std::size_t kSlabHeader = 8;
  static constexpr std::size_t kSlabOffset = sizeof(std::uint16_t);
  static_assert(kSlabBytes <= std::size_t{1} << 16);
  static Slab* slabOf(const Block* b) noexcept;
  static void releaseSlab(Slab* s, std::uint32_t count) noexcept;

  static std::uintptr_t allocate(std::string_view text);
  static std::string_view blockView(const Block* b) noexcept {
    const std::uint32_t size = b->size & ~kInSlab;
    if (size != kLongSize) return {b->text(), size};
    return longView(b);
  }
  static std::string_view longView(const Block* b) noexcept;

  friend class CompactStringPool;

  // Takes over a reference the caller already accounts for.
  static CompactString adopt(std::uintptr_t word) noexcept {
    CompactString s;
    s.word_ = word;
    return s;
  }
  static void destroy(Block* b) noexcept;

  bool isInline() const noexcept { return (word_ & 1) != 0; }
  const char* inlineData() const noexcept { return reinterpret_cast<const char*>(&word_) + 1; }
  Block* block() const noexcept { return reinterpret_cast<Block*>(word_); }
  void retain();
  void release() noexcept;

  std::uintptr_t word_ = 0;
};

std::ostream& operator<<(std::ostream& out, const CompactString& s);

}  // namespace tallowmere::base

template <>
struct std::hash<tallowmere::base::CompactString> {
  std::size_t operator()(const tallowmere::base::CompactString& s) const noexcept {
    return std::hash<std::string_view>{}(s.view());
  }
};

template <>
struct fmt::formatter<tallowmere::base::CompactString> : fmt::formatter<std::string_view> {
  template <typename Context>
  auto format(const tallowmere::base::CompactString& s, Context& ctx) const {
    return fmt::formatter<std::string_view>::format(s.view(), ctx);
  }
};
