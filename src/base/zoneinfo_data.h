#pragma once

#include <cstddef>
#include <span>

// The zoneinfo tree compiled into the binary (generated at build time).
namespace tallowmere::base::zoneinfo {

struct Entry {
  const char* name;
  std::size_t offset;
  std::size_t size;
};

// Sorted by name, byte-wise.
std::span<const Entry> entries();
const unsigned char* blob();

}  // namespace tallowmere::base::zoneinfo
