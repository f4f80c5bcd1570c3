#pragma once
// Object lists in the archive's list form (a count, then tagged objects), as pages, layout
// files and the clipboard keep them. Every element read must be a new drawing object: a
// null, an object read before in the same archive (also on another page) or another class
// fails the load.
#include "labeldoc/objects/BaseObject.h"
#include "platform/mfc/afxcoll.h"

void WriteObjectList(CArchive& ar, const CObList& list);

// Appends the objects to `list`, which owns them, also those read before a failure.
void ReadObjectList(CArchive& ar, CObList& list);
