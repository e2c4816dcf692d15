#pragma once

#include <vector>

#include "audit/records.h"

namespace tallowmere::audit {

// The order in which changes are judged and listed: time, then event
// reference as text (so sequence 10 comes before sequence 9 in one receiver).
// The references are built once, into one buffer that lives only while the
// events are sorted.
std::vector<const AuditEvent*> eventOrder(const std::vector<AuditEvent>& events);

}  // namespace tallowmere::audit
