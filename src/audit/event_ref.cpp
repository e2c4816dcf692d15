/*
 * Writes an event's library, name and sequence joined by slashes.
 */
#include "audit/records.h"

namespace tallowmere::audit {

std::string eventRef(const AuditEvent& e) {
  std::string ref;
  // The 2 covers both slashes, so appending needs no second allocation.
  ref.reserve(e.ReceiverLibrary.size() + e.ReceiverName.size() + e.Sequence.size() + 2);
  AppendEventRef(ref, e);
  return ref;
}

void AppendEventRef(std::string& out, const AuditEvent& e) {
  out += e.ReceiverLibrary;
  out += '/';
  out += e.ReceiverName;
  out += '/';
  out += e.Sequence;
}

}  // namespace tallowmere::audit
