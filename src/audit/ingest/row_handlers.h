#pragma once

#include <cctz/time_zone.h>

#include "audit/ingest/columns.h"
#include "audit/ingest/event_refs.h"
#include "base/compact_string_pool.h"
#include "audit/records.h"
#include "base/result.h"

// One handler per record kind. Each checks its row in a fixed order, reports
// the first failed check as a row error and otherwise adds its record.
namespace tallowmere::audit {

// Texts that events and objects share come from the pool. Without refs the
// event's reference is not checked: the caller checks it with CheckEventRef
// before any later row, or before the row again when it failed (it fails
// again with refs, the reference being checked first).
base::Status HandleEventRow(const Row& row, const cctz::time_zone& zone, EventRefSet* refs, base::CompactStringPool& pool,
                            Extract& extract);
// Takes the reference of the event of line that is or becomes extract's
// event number index, or fails as a duplicate of an earlier one.
base::Status CheckEventRef(EventRefSet& refs, const EventRefSet::Ref& ref, std::size_t index, std::int64_t line);
base::Status HandleReceiverRow(const Row& row, const cctz::time_zone& zone, Extract& extract);
base::Status HandleSysvalRow(const Row& row, Extract& extract);
base::Status HandleObjauditRow(const Row& row, base::CompactStringPool& pool, Extract& extract);
// Metadata, or an object-inventory count under the key inventory_count.
base::Status HandleMetaRow(const Row& row, Extract& extract);

}  // namespace tallowmere::audit
