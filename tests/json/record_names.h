// record_names.h: the records of every area, by the short names the record tests use.
#pragma once

#include "assistant/records.h"
#include "finance/records.h"
#include "import/records.h"
#include "store/records.h"

namespace morvane::store {

using assistant::ChatEntry;
using finance::Account;
using finance::CategoryStat;
using finance::Goal;
using finance::Note;
using finance::Recurring;
using finance::Scenario;
using finance::SnapPayload;
using finance::Snapshot;
using finance::Tx;
using import::ParsedRow;

}  // namespace morvane::store
