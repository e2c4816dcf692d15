#include "audit/records.h"

namespace tallowmere::audit {

std::string eventRef(const AuditEvent& e) {
  std::string ref;
  ref.reserve(e.ReceiverLibrary.size() + e.ReceiverName.size() + e.Sequence.size() + 2);
  appendEventRef(ref, e);
  return ref;
}

}  // namespace tallowmere::audit
