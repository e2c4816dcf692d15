#pragma once

#include <cstddef>
#include <span>

#include "audit/records.h"

namespace tallowmere::render {

// The rows of the page and of the CSV files are written in order, but each
// reads its change's event from wherever the extract placed it, and most of
// those reads miss the cache. Asking for the rows a few places ahead before
// they are written lets the misses overlap with the writing.
inline constexpr std::size_t kRowsAhead = 8;

inline void prefetchBytes(const void* at, std::size_t size) {
  const char* bytes = static_cast<const char*>(at);
  for (std::size_t i = 0; i < size; i += 64) __builtin_prefetch(bytes + i);
}

// Before writing the change at row i of changes.
inline void PrefetchChangesAhead(std::span<const audit::EventResult> changes, std::size_t i) {
  if (i + kRowsAhead < changes.size()) prefetchBytes(changes[i + kRowsAhead].Event, sizeof(audit::AuditEvent));
}

// Before writing the finding at row i of findings: the change it names
// further ahead than that change's event, which is found only through it.
inline void PrefetchFindingsAhead(std::span<const audit::Finding> findings, std::size_t i) {
  if (i + 2 * kRowsAhead < findings.size() && findings[i + 2 * kRowsAhead].Change != nullptr) {
    __builtin_prefetch(findings[i + 2 * kRowsAhead].Change);
  }
  if (i + kRowsAhead < findings.size() && findings[i + kRowsAhead].Change != nullptr) {
    prefetchBytes(findings[i + kRowsAhead].Change->Event, sizeof(audit::AuditEvent));
  }
}

}  // namespace tallowmere::render
