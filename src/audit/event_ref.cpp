#include "audit/records.h"

namespace tallowmere::audit {

std::string eventRef(const AuditEvent& e) {
  std::string ref;
  ref.reserve(e.ReceiverLibrary.size() + e.ReceiverName.size() + e.Sequence.size() + 2);
  ref += e.ReceiverLibrary;
  ref += '/';
  ref += e.ReceiverName;
  ref += '/';
  ref += e.Sequence;
  return ref;
}

}  // namespace tallowmere::audit
