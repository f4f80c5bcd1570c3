#pragma once
// What the control's quick queries answer from one look at the recorder.
#include "engine/jobs/DriveQuery.h"

#include "platform/win/wintypes.h"

namespace writer
{

// GetDiscStatus: 0 empty, 1 appendable, 2 closed, 3 no disc or not known.
enum DiscStatus : SHORT { DISC_EMPTY = 0, DISC_APPENDABLE = 1, DISC_CLOSED = 2, DISC_UNKNOWN = 3 };

DiscStatus discStatus(const CdrDriveQuery& query);
bool discRewritable(const CdrDriveQuery& query);
// A disc that takes nothing more because its last session was left unfinished (a write that
// failed); GetDiscStatus counts it as closed.
bool discIncomplete(const CdrDriveQuery& query);
// A disc is in the drive and it is blank, appendable or rewritable.
bool writableMediaLoaded(const CdrDriveQuery& query);
// Blocks from the next writable address to the last possible lead-out start; 0 for a closed
// disc or when nothing is known.
long freeBlocks(const CdrDriveQuery& query);

} // namespace writer
