#pragma once
// joinSourceRoots: a record's sourceRoot put in front of its sources.

#include "format/vlq_map.h"

namespace vornik {

// Joins the record's "sourceRoot" to each of its sources that is not null
// (joinSourceRoot), and each section's own to the section's sources, then
// drops it. A record without one is left as it is.
void joinSourceRoots(VlqMap& record);

}  // namespace vornik
